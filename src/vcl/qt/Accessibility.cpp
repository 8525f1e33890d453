#include "Accessibility.h"

#include "Form.h"
#include "RadioButton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace vcl {

namespace {

// A form is a window (a frame, to AT-SPI); shown modally, it is a dialog.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

    QAccessible::Role role() const override
    {
        const TForm* f = form();
        return f && f->Modal() ? QAccessible::Dialog : QAccessible::Window;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const TForm* f = form())
            state.modal = f->Modal();
        return state;
    }

private:
    // Null while the form is being destroyed: Qt still reports the window going away then,
    // when only its QWidget part is left.
    TForm* form() const { return qobject_cast<TForm*>(widget()); }
};

// Qt calls a checkable button that is not auto-exclusive a check box; ours group by parent
// without Qt's auto-exclusion, and are radio buttons all the same.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(TRadioButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            if (const TRadioButton* b = button())
                text = toQt(b->Caption());
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        if (const TRadioButton* b = button())
            state.checked = b->Checked();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (const TRadioButton* b = button(); b && b->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Checking is what a click does; an action on a disabled button does nothing.
        if (action == toggleAction() || action == pressAction()) {
            if (TRadioButton* b = button(); b && b->isEnabled())
                b->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // Null while the button is being destroyed (only its QWidget part is left then).
    TRadioButton* button() const { return qobject_cast<TRadioButton*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<TRadioButton*>(object))
        return new RadioButtonAccessible(button);
    if (auto* form = qobject_cast<TForm*>(object))
        return new FormAccessible(form);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    QAccessible::installFactory(accessibleFor);
}

} // namespace vcl
