#include "Widgets.h"

namespace vcl {

TButton::TButton(TWinControl& parent) : TWinControl(&parent)
{
    setPeer(qt::makePeer(*this, new qt::ButtonWidget(*this, qt::parentWidget(parent))));
    SetTabStop(true);
}

String TButton::Caption() const
{
    return qt::fromQt(qt::widget(this)->text());
}

void TButton::SetCaption(const String& value)
{
    qt::widget(this)->setText(qt::toQt(value));
}

namespace qt {

ButtonWidget::ButtonWidget(TButton& button, QWidget* parent) : QPushButton(parent)
{
    // Outside a QDialog, Qt presses a button on Enter only when it is an auto-default one.
    setAutoDefault(true);
    connect(this, &QAbstractButton::clicked, this, [&button] { fire(button.OnClick, &button); });
}

} // namespace qt
} // namespace vcl
