#include "Widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace vcl::qt {


SpeedButtonWidget::SpeedButtonWidget(TSpeedButton& button, QWidget* parent)
    : QAbstractButton(parent)
    , button_(button)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    connect(this, &QAbstractButton::clicked, this, [&button] { fire(button.OnClick, &button); });
}

void SpeedButtonWidget::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    option.state |= isDownNow() ? QStyle::State_Sunken : QStyle::State_Raised;
    option.state &= ~QStyle::State_HasFocus;
    // The face is drawn once for what it shows and kept: a jump, or a button jumping over this
    // one, repaints it with the picture alone.
    const qreal ratio = devicePixelRatioF();
    const Face key{option.state, option.rect.size(), ratio, option.text, font().key(),
                   palette().cacheKey(), style()};
    if (face_.isNull() || !(faceKey_ == key)) {
        face_ = QPixmap((QSizeF(size()) * ratio).toSize());
        face_.setDevicePixelRatio(ratio);
        face_.fill(palette().color(QPalette::Button));
        QPainter painter(&face_);
        // What a painter on the widget starts with.
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.setBrush(palette().brush(backgroundRole()));
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        faceKey_ = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, face_);
}

void SpeedButtonWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    setOver(true);
}

void SpeedButtonWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Qt keeps routing a held press to the widget it began on, even once its window has
    // closed; a button nobody can see does not react.
    if (!isVisible()) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    fire(button_.OnMouseMove, &button_, shiftState(event->modifiers(), event->buttons()), at.x(),
         at.y());
    // The handler may have moved the button: judge "over" by where the pointer is now.
    if (pressed_)
        setOver(rect().contains(mapFromGlobal(event->globalPosition().toPoint())));
}

void SpeedButtonWidget::mouseReleaseEvent(QMouseEvent* event)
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

void SpeedButtonWidget::hideEvent(QHideEvent* event)
{
    // The press ends with the window: the next opening starts afresh.
    pressed_ = false;
    over_ = false;
    setDown(false);
    QAbstractButton::hideEvent(event);
}

void SpeedButtonWidget::setOver(bool over)
{
    if (over_ == over)
        return;
    over_ = over;
    setDown(isDownNow());
    update();
}

} // namespace vcl::qt
