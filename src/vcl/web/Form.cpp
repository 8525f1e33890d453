// Forms as windows drawn on the page: a <dialog> with a title bar and a client area.

#include "Peers.h"

#include <vector>

namespace vcl::web {

namespace {

class FormPeer : public ElementPeer<port::FormPeer> {
public:
    FormPeer(TForm& form, int id) : ElementPeer(form, id), form_(form) {}

    void setBorder(TFormBorderStyle, TBorderIcons icons) override
    {
        // The page's windows keep the size they are given: every one is of a single border.
        vk_set_border(id(), (icons & biSystemMenu ? 1 : 0) | (icons & biMinimize ? 2 : 0));
    }

    // The face colour is the window's own.
    void setColor(TColor) override {}

    void setTaskbarTitle(const String& title) override
    {
        vk_set_taskbar_title(id(), title.data(), static_cast<int>(title.size()));
    }

    // The program's windows minimize together, into its one button.
    void setOwner(port::FormPeer*) override {}

    std::optional<Placement> placement() override
    {
        int values[8] = {};
        vk_placement(id(), values);
        if (values[6] <= 0 || values[7] <= 0)
            return std::nullopt;
        return Placement{{values[0], values[1], values[2], values[3]},
                         {values[4], values[5], values[6], values[7]}};
    }

    void show() override { vk_show(id(), modal_); }
    void hide() override { vk_hide(id()); }
    void activate() override { vk_activate(id()); }

    // A modal showing is the page's: showModal() makes the rest of it inert.
    void beginModal(port::FormPeer*) override { modal_ = true; }
    void endModal() override { modal_ = false; }

    void setInert(bool inert) override { vk_set_inert(id(), inert); }

    // The page's focus order is the order of the elements: each parent's controls go into it
    // in their tab order, after what takes no focus.
    void arrangeTabOrder() override
    {
        const auto arrange = [](const auto& self, const TWinControl& parent) -> void {
            std::vector<int> ids;
            for (const TWinControl* control : parent.TabOrderedControls())
                ids.push_back(elementOf(control));
            vk_order(elementOf(&parent), ids.data(), static_cast<int>(ids.size()));
            for (const auto& control : parent.Controls()) {
                if (const auto* container = dynamic_cast<const TWinControl*>(control.get()))
                    self(self, *container);
            }
        };
        arrange(arrange, form_);
    }

private:
    TForm& form_;
    bool modal_ = false;
};

} // namespace

} // namespace vcl::web

namespace vcl::port {

std::unique_ptr<FormPeer> createForm(TForm& form)
{
    return std::make_unique<web::FormPeer>(form, vk_create_form());
}

} // namespace vcl::port
