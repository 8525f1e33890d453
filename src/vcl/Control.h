#pragma once

// What every control of the forms layer shares: its name, its place and size, its font, its
// parent, and the one place where an event handler is called.
//
// A control is plain C++ and keeps its own state; what shows it is its peer, which each port
// makes its own way (a widget, a window; see Port.h). A parent owns its controls: they go
// before it does.

#include "Types.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vcl {

class TWinControl;

namespace port {
class Peer;
}

// Shows what escaped a handler and lets the event loop go on (see Application.h).
void handleException() noexcept;

// While a handler runs, what it changes of the controls' places and sizes reaches the screen
// once, when the outermost handler returns: a handler that sets Left and then Top moves its
// control once.
class THandlerScope {
public:
    THandlerScope();
    ~THandlerScope();
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;

private:
    friend class TNestedLoopScope;
    static void flush();
};

// An event loop nested inside a handler (a modal showing, a message box): what the handler
// changed so far reaches the screen now, and the handlers that the loop calls send theirs on
// their own.
class TNestedLoopScope {
public:
    TNestedLoopScope();
    ~TNestedLoopScope();
    TNestedLoopScope(const TNestedLoopScope&) = delete;
    TNestedLoopScope& operator=(const TNestedLoopScope&) = delete;

private:
    int depth_;
};

// Calls an event handler, if one is assigned. Nothing a handler throws gets past this into
// the window system's event dispatch, which cannot carry exceptions.
template <class Event, class... Args>
void fire(const Event& event, Args&&... args) noexcept
{
    if (!event)
        return;
    try {
        const THandlerScope scope;
        event(std::forward<Args>(args)...);
    } catch (...) {
        handleException();
    }
}

// A font as a layout gives it, a part at a time; a part not set is the parent's.
struct TFontParts {
    std::optional<String> name;
    std::optional<int> height; // negative: the character height in pixels
    std::optional<TFontStyles> style;
    std::optional<TFontCharset> charset;
    std::optional<TColor> color;

    // These parts, with `parent`'s where these have none.
    TFontParts over(const TFontParts& parent) const;
    friend bool operator==(const TFontParts&, const TFontParts&) = default;
};

class TControl : public TObject {
public:
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const String& Name() const { return name_; }
    void SetName(const String& value);

    // The control that holds this one; null for a form.
    TWinControl* Parent() const { return parent_; }

    int Left() const { return left_; }
    void SetLeft(int value);
    int Top() const { return top_; }
    void SetTop(int value);
    int Width() const { return width_; }
    void SetWidth(int value);
    int Height() const { return height_; }
    void SetHeight(int value);

    // A control's own flag: a control stays Visible while its parent is hidden.
    bool Visible() const { return visible_; }
    void SetVisible(bool value);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);

    // The font, a part at a time, as a layout gives it. A control whose font is not set
    // shows its parent's. A negative height is the character height in pixels, up to
    // maxFontHeight; the positive kind (the cell height) and anything out of range are
    // refused with false.
    static constexpr int maxFontHeight = 1000;
    void SetFontName(const String& value);
    bool SetFontHeight(int value);
    void SetFontStyle(TFontStyles value);
    void SetFontCharset(TFontCharset value);
    void SetFontColor(TColor value);
    const TFontParts& Font() const { return font_; }
    // The parts set here or on the way up to the form.
    TFontParts ResolvedFont() const;

    // What the setters of a place (Left, Top), a size (Width, Height, a client size, a tab
    // order) and a character height (SetFontHeight) take, the same on every port: what a
    // window system's 16 bits hold, and characters of 1 to maxFontHeight pixels.
    static constexpr TIntRange PlaceRange{-32768, 32767}, SizeRange{0, 32767},
                               FontHeightRange{-maxFontHeight, -1};

    // What shows the control; the port's.
    port::Peer& peer() const { return *peer_; }

protected:
    explicit TControl(TWinControl* parent);
    void setPeer(std::unique_ptr<port::Peer> peer);

    // Sends the place and size to the peer now, or when the running handler returns.
    void boundsChanged();
    // Sends them now if the running handler has changed them.
    void sendPendingBounds();
    // The size alone, where the peer already is (resized by the user, say).
    void setSizeFlag(int width, int height)
    {
        width_ = width;
        height_ = height;
    }
    // The place alone, where the peer already is (moved by the user, say).
    void setPlaceFlag(int left, int top)
    {
        left_ = left;
        top_ = top;
    }
    // The flag alone: a form's showing tells its peer itself.
    void setVisibleFlag(bool value) { visible_ = value; }
    // Lets the peer go ahead of the control's own end (a form's, whose peer may still be told
    // of its window while the form is going).
    void destroyPeer();
    // The font changed here or above: tells the peer, and the controls below.
    virtual void fontChanged();

private:
    friend class THandlerScope;
    friend class TNestedLoopScope;
    friend class TWinControl;
    void sendBounds();

    TWinControl* parent_;
    String name_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool boundsPending_ = false;
    TFontParts font_;
    std::unique_ptr<port::Peer> peer_;
};

// A control that can hold the focus and other controls.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    // Where the control comes in its parent's tab order; -1 for none given. The form arranges
    // the order once its layout is loaded (TForm::Loaded).
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int value) { tabOrder_ = value; }

    // Tab stops take the focus with Tab; every focusable control takes it with a click.
    bool TabStop() const { return tabStop_; }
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
    void fontChanged() override;
    // The controls go, newest first, while what shows them can still let them go.
    void destroyControls();

private:
    std::vector<std::unique_ptr<TControl>> controls_;
    int tabOrder_ = -1;
    bool tabStop_ = false;
};

} // namespace vcl
