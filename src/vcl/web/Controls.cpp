// The peers of the controls: each holds its control's element and maps the common calls onto
// it.

#include "Peers.h"

#include "Button.h"
#include "Label.h"
#include "Panel.h"
#include "RadioButton.h"
#include "SpeedButton.h"

#include <cmath>
#include <unordered_map>

namespace vcl::web {

namespace {

// Maps each element id to the control that shows it. hold adds the entry and release removes it,
// so an id whose control has gone maps to nothing.
std::unordered_map<int, TControl*>& controls()
{
    static std::unordered_map<int, TControl*> byId;
    return byId;
}

// Narrows a text's byte length to the int that the page's calls take.
int length(const String& text)
{
    return static_cast<int>(text.size());
}

} // namespace

TControl* control(int id)
{
    const auto found = controls().find(id);
    return found == controls().end() ? nullptr : found->second;
}

// Returns 0 both for a null control and for a control whose peer holds no element.
int elementOf(const TControl* control)
{
    if (!control)
        return 0;
    const auto* holder = dynamic_cast<const ElementHolder*>(&control->peer());
    return holder ? holder->id() : 0;
}

void ElementHolder::hold(TControl& control, int id)
{
    id_ = id;
    // Holding an id that is already held replaces the control it maps to.
    controls()[id] = &control;
}

void ElementHolder::release()
{
    // The control is forgotten first, so any event for this id that comes in later finds no
    // control.
    controls().erase(id_);
    vk_remove(id_);
}

template <class Base>
void ElementPeer<Base>::setName(const String& name)
{
    vk_set_name(id(), name.data(), length(name));
}

template <class Base>
void ElementPeer<Base>::setBounds(int left, int top, int width, int height)
{
    vk_set_bounds(id(), left, top, width, height);
}

template <class Base>
void ElementPeer<Base>::setText(const String& text)
{
    vk_set_text(id(), text.data(), length(text));
}

// The page is told the whole font, resolved up to the form, and the face shown for the one
// the layout names. With nothing set, the font is the desktop's window font.
template <class Base>
void ElementPeer<Base>::setFont(const TFontParts&, const TFontParts& resolved)
{
    // The page gets the name of the face actually shown, falling back to MS Sans Serif when no
    // name is set.
    const String& face = port::shownFace(resolved.name.value_or("MS Sans Serif"));
    // The size sent is the height negated: a height of -13 goes as 13; with no height set, the
    // size is 11.
    const int size = resolved.height ? -*resolved.height : 11;
    int style = 0;
    if (resolved.style) {
        // Each style is one bit: bold is 1, italic 2, underline 4 and strikeout 8, so bold italic
        // sends 3.
        style = (resolved.style->testFlag(fsBold) ? 1 : 0)
              | (resolved.style->testFlag(fsItalic) ? 2 : 0)
              | (resolved.style->testFlag(fsUnderline) ? 4 : 0)
              | (resolved.style->testFlag(fsStrikeOut) ? 8 : 0);
    }
    // Colour 0 means clBtnFace; any other colour, or none set, is sent as 1.
    const int color = resolved.color == TColor::clBtnFace ? 0 : 1;
    // The spacing goes in thousandths, rounded: a spacing of 0.05 is sent as 50.
    const int spacing = static_cast<int>(std::lround(port::shownFaceSpacing(face) * 1000));
    vk_set_font(id(), face.data(), length(face), size, style, color, spacing);
}

template <class Base>
void ElementPeer<Base>::setVisible(bool visible)
{
    vk_set_visible(id(), visible);
}

template <class Base>
void ElementPeer<Base>::setEnabled(bool enabled)
{
    vk_set_enabled(id(), enabled);
}

// The member definitions live only in this file, so these two bases are the only ones that can be
// used with ElementPeer.
template class ElementPeer<port::Peer>;
template class ElementPeer<port::FormPeer>;

namespace {

using ControlPeer = ElementPeer<port::Peer>;

class LabelPeer : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

    // The lines are joined with newlines and measured by the page as one block; its two numbers,
    // in order, make the extent.
    port::Extent textExtent(const std::vector<String>& lines) const override
    {
        String text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += (i ? "\n" : "") + lines[i];
        int extent[2] = {0, 0};
        vk_measure(id(), text.data(), length(text), extent);
        return {extent[0], extent[1]};
    }
};

class FocusPeer : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

    void setTabStop(bool tabStop) override { vk_set_tab_stop(id(), tabStop); }
};

class RadioPeer : public FocusPeer {
public:
    using FocusPeer::FocusPeer;

    void setChecked(bool checked) override { vk_set_checked(id(), checked); }
};

class PanelPeer : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

    void setBevel(TPanelBevel bevel) override
    {
        // Lowered is sent as 1, raised as 2, and any other bevel as 0.
        vk_set_bevel(id(), bevel == TPanelBevel::bvLowered ? 1
                           : bevel == TPanelBevel::bvRaised ? 2
                                                            : 0);
    }
};

class SpeedButtonPeer : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

    // Asks the page each time whether the button is held down.
    bool down() const override { return vk_down(id()) != 0; }
};

// The page's kinds of element (vcl.js's VK.create).
int element(port::Kind kind, const TWinControl& parent)
{
    // The element is created inside its parent's element, or inside 0 when the parent holds none.
    const int in = elementOf(&parent);
    switch (kind) {
    case port::Kind::Label:
        return vk_create(1, in);
    case port::Kind::RadioButton:
        return vk_create(2, in);
    case port::Kind::Button:
        return vk_create(3, in);
    case port::Kind::Panel:
        return vk_create(4, in);
    case port::Kind::SpeedButton:
        return vk_create(5, in);
    // A form gets no element here; 0 is returned.
    case port::Kind::Form:
        break;
    }
    return 0;
}

} // namespace

} // namespace vcl::web

namespace vcl::port {

std::unique_ptr<Peer> createPeer(Kind kind, TControl& control, TWinControl& parent)
{
    using namespace web;
    const int id = element(kind, parent);
    switch (kind) {
    case Kind::Label:
        return std::make_unique<LabelPeer>(control, id);
    case Kind::RadioButton:
        return std::make_unique<RadioPeer>(control, id);
    case Kind::Button:
        // A button needs only a tab stop on top of the common calls.
        return std::make_unique<FocusPeer>(control, id);
    case Kind::Panel:
        return std::make_unique<PanelPeer>(control, id);
    case Kind::SpeedButton:
        return std::make_unique<SpeedButtonPeer>(control, id);
    case Kind::Form:
        break;
    }
    // A form, or any kind not listed, gets no peer here: null is returned.
    return nullptr;
}

} // namespace vcl::port
