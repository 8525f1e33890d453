#include "Widgets.h"

#include <QKeyEvent>

namespace vcl::qt {

RadioWidget::RadioWidget(TRadioButton& button, QWidget* parent) : QRadioButton(parent)
{
    // The group is the parent's radio buttons, kept by the button itself (TRadioButton::
    // SetChecked): Qt's own grouping would take in the radio buttons of nested panels too,
    // would make whichever button has the focus the tab stop, and would refuse to clear the
    // checked one.
    setAutoExclusive(false);
    connect(this, &QAbstractButton::clicked, this, [&button] { port::checked(button); });
}

// A click checks a radio button; it never clears it.
void RadioWidget::nextCheckState()
{
    setChecked(true);
}

RadioWidget* RadioWidget::neighbour(bool forward) const
{
    // The focus chain is the tab order; walk it round once, staying with this button's group.
    for (QWidget* w = forward ? nextInFocusChain() : previousInFocusChain(); w != this;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        auto* button = qobject_cast<RadioWidget*>(w);
        if (button && button->parentWidget() == parentWidget() && button->isVisibleTo(window())
            && button->isEnabled())
            return button;
    }
    return nullptr;
}

// Qt's own arrow keys move by the buttons' places and stop at the ends; these go round the
// group in tab order.
void RadioWidget::keyPressEvent(QKeyEvent* event)
{
    bool forward = false;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        forward = true;
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        break;
    default:
        QRadioButton::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    if (RadioWidget* next = neighbour(forward)) {
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        next->click();
    }
}

} // namespace vcl::qt
