#pragma once

#include "Control.h"

namespace vcl {

// A push button. Space, or Enter while it has the focus, clicks it, as a mouse click does.
class TButton : public TWinControl {
public:
    explicit TButton(TWinControl& parent);

    String Caption() const;
    void SetCaption(const String& value);

    TNotifyEvent OnClick;
};

} // namespace vcl
