#pragma once

#include "Control.h"

namespace vcl {

// A push button. Space, or Enter while it has the focus, clicks it, as a mouse click does.
class TButton : public TWinControl {
public:
    explicit TButton(TWinControl& parent);

    const String& Caption() const { return caption_; }
    void SetCaption(const String& value);

    TNotifyEvent OnClick;

private:
    String caption_;
};

} // namespace vcl
