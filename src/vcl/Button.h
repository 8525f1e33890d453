#pragma once

#include "Control.h"

#include <QPushButton>

namespace vcl {

// A push button. Space, or Enter while it has the focus, clicks it, as a mouse click does.
class TButton : public TControl<QPushButton> {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent);

    String Caption() const { return fromQt(text()); }
    void SetCaption(const String& value) { setText(toQt(value)); }

    TNotifyEvent OnClick;
};

} // namespace vcl
