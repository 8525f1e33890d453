/*
 * Paints a panel's widget: Qt fills the button-coloured background itself, and paintEvent draws a
 * one-pixel shaded frame over it from the panel's outer bevel.
 */
#include "Widgets.h"

#include <QPainter>
#include <qdrawutil.h>

namespace vcl::qt {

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
    // The frame is sunken for bvLowered and raised for any other bevel.
    qDrawShadePanel(&painter, rect(), palette(), bevel == TPanelBevel::bvLowered, 1);
}

} // namespace vcl::qt
