#pragma once

#include "Control.h"

#include <QPushButton>

namespace vcl {

// A push button. Space, or Enter while it has the focus, clicks it, as a mouse click does.
class TButton : public TControl<QPushButton> {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& value) { setText(value); }

    TNotifyEvent OnClick;
};

} // namespace vcl
