#pragma once

// What every control of the forms layer shares: its name, its place and size, its font, its
// parent, and the one place where an event handler is called.
//
// A control is plain C++; what shows it is its peer, which each port makes its own way (a
// widget, a window). A parent owns its controls: they go before it does.

#include "Types.h"

#include <memory>
#include <utility>
#include <vector>

namespace vcl {

class TWinControl;

// Shows what escaped a handler and lets the event loop go on (defined by the port, with the
// application).
void handleException() noexcept;

// Calls an event handler, if one is assigned. Nothing a handler throws gets past this into
// the window system's event dispatch, which cannot carry exceptions.
template <class Event, class... Args>
void fire(const Event& event, Args&&... args) noexcept
{
    if (!event)
        return;
    try {
        event(std::forward<Args>(args)...);
    } catch (...) {
        handleException();
    }
}

class TControl : public TObject {
public:
    // What the port keeps for the control.
    struct Peer;

    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const String& Name() const { return name_; }
    void SetName(const String& value);

    // The control that holds this one; null for a form.
    TWinControl* Parent() const { return parent_; }

    int Left() const;
    void SetLeft(int value);
    int Top() const;
    void SetTop(int value);
    int Width() const;
    void SetWidth(int value);
    int Height() const;
    void SetHeight(int value);

    // A control's own flag: a control stays Visible while its parent is hidden.
    bool Visible() const;
    void SetVisible(bool value);

    bool Enabled() const;
    void SetEnabled(bool value);

    // The font, a part at a time, as a layout gives it. A control whose font is not set
    // shows its parent's. A negative height is the character height in pixels; the positive
    // kind (the cell height) is refused with false.
    void SetFontName(const String& value);
    bool SetFontHeight(int value);
    void SetFontStyle(TFontStyles value);
    void SetFontCharset(TFontCharset value);
    void SetFontColor(TColor value);

    Peer& peer() const { return *peer_; }

protected:
    explicit TControl(TWinControl* parent);
    void setPeer(std::unique_ptr<Peer> peer);

private:
    TWinControl* parent_;
    String name_;
    std::unique_ptr<Peer> peer_;
};

// A control that can hold the focus and other controls.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    // Where the control comes in its parent's tab order; -1 for none given. The form arranges
    // the order once its layout is loaded (TForm::ArrangeTabOrder).
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int value) { tabOrder_ = value; }

    // Tab stops take the focus with Tab; every focusable control takes it with a click.
    bool TabStop() const;
    void SetTabStop(bool value);

    // The controls this one holds, in the order they were made.
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

    // Makes a control of class Control in this one.
    template <class Control>
    Control& Add()
    {
        auto control = std::make_unique<Control>(*this);
        Control& added = *control;
        controls_.push_back(std::move(control));
        return added;
    }

    // The control of that name here or anywhere below, or null.
    TControl* FindComponent(const String& name) const;

    // This control's children that take part in the tab order, in that order (equal orders
    // keep the order the controls were made in).
    std::vector<TWinControl*> TabOrderedControls() const;

protected:
    using TControl::TControl;

private:
    std::vector<std::unique_ptr<TControl>> controls_;
    int tabOrder_ = -1;
};

} // namespace vcl
