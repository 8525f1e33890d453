#include "SpeedButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace vcl {

TSpeedButton::TSpeedButton(QWidget* parent) : TControl(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    connect(this, &QAbstractButton::clicked, this, [this] { fire(OnClick, this); });
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    option.state |= Down() ? QStyle::State_Sunken : QStyle::State_Raised;
    option.state &= ~QStyle::State_HasFocus;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    setOver(true);
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    // Qt keeps routing a held press to the widget it began on, even once its window has
    // closed; a button nobody can see does not react.
    if (!isVisible()) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    fire(OnMouseMove, this, shiftState(event->modifiers(), event->buttons()), at.x(), at.y());
    // The handler may have moved the button: judge "over" by where the pointer is now.
    if (pressed_)
        setOver(rect().contains(mapFromGlobal(event->globalPosition().toPoint())));
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    const bool clicked = rect().contains(event->position().toPoint());
    pressed_ = false;
    setOver(false);
    if (clicked)
        click();
}

void TSpeedButton::hideEvent(QHideEvent* event)
{
    // The press ends with the window: the next opening starts afresh.
    pressed_ = false;
    over_ = false;
    setDown(false);
    TControl::hideEvent(event);
}

void TSpeedButton::setOver(bool over)
{
    if (over_ == over)
        return;
    over_ = over;
    setDown(Down());
    update();
}

} // namespace vcl
