#include "RadioButton.h"

#include <QKeyEvent>

namespace vcl {

TRadioButton::TRadioButton(QWidget* parent) : TControl(parent)
{
    // Qt's own grouping would take in the radio buttons of nested panels too, and would make
    // whichever button has the focus the tab stop; the group here is this parent's buttons.
    setAutoExclusive(false);
    SetTabStop(false);
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        SetTabStop(checked);
        if (!checked || !parentWidget())
            return;
        for (auto* sibling :
             parentWidget()->findChildren<TRadioButton*>(Qt::FindDirectChildrenOnly)) {
            if (sibling != this)
                sibling->setChecked(false);
        }
    });
}

// A click checks a radio button; it never clears it.
void TRadioButton::nextCheckState()
{
    setChecked(true);
}

TRadioButton* TRadioButton::neighbour(bool forward) const
{
    // The focus chain is the tab order; walk it round once, staying with this button's group.
    for (QWidget* w = forward ? nextInFocusChain() : previousInFocusChain(); w != this;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        auto* button = qobject_cast<TRadioButton*>(w);
        if (button && button->parentWidget() == parentWidget() && button->isVisibleTo(window())
            && button->isEnabled())
            return button;
    }
    return nullptr;
}

void TRadioButton::keyPressEvent(QKeyEvent* event)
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
        TControl::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    if (TRadioButton* next = neighbour(forward)) {
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        next->click();
    }
}

} // namespace vcl
