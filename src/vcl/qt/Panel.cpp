#include "Widgets.h"

#include <QPainter>
#include <qdrawutil.h>

namespace vcl {

TPanel::TPanel(TWinControl& parent) : TWinControl(&parent)
{
    setPeer(qt::makePeer(*this, new qt::PanelWidget(*this, qt::parentWidget(parent))));
}

void TPanel::SetBevelOuter(TPanelBevel value)
{
    bevelOuter_ = value;
    peer().widget->update();
}

namespace qt {

PanelWidget::PanelWidget(TPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void PanelWidget::paintEvent(QPaintEvent*)
{
    const TPanelBevel bevel = panel_.BevelOuter();
    if (bevel == TPanelBevel::bvNone)
        return;
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), bevel == TPanelBevel::bvLowered, 1);
}

} // namespace qt
} // namespace vcl
