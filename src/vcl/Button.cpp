#include "Button.h"

namespace vcl {

TButton::TButton(QWidget* parent) : TControl(parent)
{
    SetTabStop(true);
    // Outside a QDialog, Qt presses a button on Enter only when it is an auto-default one.
    setAutoDefault(true);
    connect(this, &QAbstractButton::clicked, this, [this] { fire(OnClick, this); });
}

} // namespace vcl
