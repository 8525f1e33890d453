#include "Accessibility.h"

#include "Widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace vcl::qt {

namespace {

// A form is a window (a frame, to AT-SPI); shown modally, it is a dialog.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}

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
    const TForm* form() const
    {
        const auto* w = qobject_cast<FormWidget*>(widget());
        return w ? w->form() : nullptr;
    }
};

// Qt calls a checkable button that is not auto-exclusive a check box; ours group by parent
// without Qt's auto-exclusion, and are radio buttons all the same.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(RadioWidget* button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            if (const QRadioButton* b = button())
                text = b->text();
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        if (const QRadioButton* b = button())
            state.checked = b->isChecked();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (const QRadioButton* b = button(); b && b->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Checking is what a click does; an action on a disabled button does nothing.
        if (action == toggleAction() || action == pressAction()) {
            if (QRadioButton* b = button(); b && b->isEnabled())
                b->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // Null while the button is being destroyed (only its QWidget part is left then).
    QRadioButton* button() const { return qobject_cast<RadioWidget*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<RadioWidget*>(object))
        return new RadioButtonAccessible(button);
    if (auto* form = qobject_cast<FormWidget*>(object))
        return new FormAccessible(form);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    QAccessible::installFactory(accessibleFor);
}

} // namespace vcl::qt
