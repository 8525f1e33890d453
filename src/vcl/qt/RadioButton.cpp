#include "Widgets.h"

#include <QKeyEvent>

namespace vcl {

TRadioButton::TRadioButton(TWinControl& parent) : TWinControl(&parent)
{
    setPeer(qt::makePeer(*this, new qt::RadioWidget(*this, qt::parentWidget(parent))));
    SetTabStop(false);
}

String TRadioButton::Caption() const
{
    return qt::fromQt(qt::widget(this)->text());
}

void TRadioButton::SetCaption(const String& value)
{
    qt::widget(this)->setText(qt::toQt(value));
}

bool TRadioButton::Checked() const
{
    return qt::widget(this)->isChecked();
}

void TRadioButton::SetChecked(bool value)
{
    qt::widget(this)->setChecked(value);
}

namespace qt {

RadioWidget::RadioWidget(TRadioButton& button, QWidget* parent) : QRadioButton(parent)
{
    // Qt's own grouping would take in the radio buttons of nested panels too, and would make
    // whichever button has the focus the tab stop; the group here is this parent's buttons.
    setAutoExclusive(false);
    connect(this, &QAbstractButton::toggled, this, [this, &button](bool checked) {
        button.SetTabStop(checked);
        if (!checked || !parentWidget())
            return;
        for (auto* sibling :
             parentWidget()->findChildren<RadioWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling != this)
                sibling->setChecked(false);
        }
    });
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

} // namespace qt
} // namespace vcl
