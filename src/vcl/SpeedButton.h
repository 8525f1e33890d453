#pragma once

#include "Control.h"

namespace vcl {

// A button that never takes the keyboard focus and is worked with the mouse alone. It is
// told of every pointer movement over it, and while a press that began on it is held, of
// every movement wherever the pointer goes. It is drawn raised, and pushed in while pressed
// with the pointer over it; a release over it clicks it, as assistive technology's "press"
// does.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TWinControl& parent);

    const String& Caption() const { return caption_; }
    void SetCaption(const String& value);

    // Pressed, with the pointer over it.
    bool Down() const;

    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseMove;

private:
    String caption_;
};

} // namespace vcl
