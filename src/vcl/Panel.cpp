/*
 * Paints a panel filled with the palette's button colour. Unless the bevel is none, it adds a
 * one-pixel shaded frame, sunken for bvLowered and raised otherwise.
 */
#include "Panel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace vcl {

TPanel::TPanel(QWidget* parent) : TControl(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void TPanel::SetBevelOuter(TPanelBevel value)
{
    bevelOuter_ = value;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    if (bevelOuter_ == TPanelBevel::bvNone)
        return;
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), bevelOuter_ == TPanelBevel::bvLowered, 1);
}

} // namespace vcl
