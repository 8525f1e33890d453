#include "Widgets.h"

namespace vcl::qt {

ButtonWidget::ButtonWidget(TButton& button, QWidget* parent) : QPushButton(parent)
{
    // Outside a QDialog, Qt presses a button on Enter only when it is an auto-default one.
    setAutoDefault(true);
    connect(this, &QAbstractButton::clicked, this, [&button] { fire(button.OnClick, &button); });
}

} // namespace vcl::qt
