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
        return form()->Modal() ? QAccessible::Dialog : QAccessible::Window;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = form()->Modal();
        return state;
    }

private:
    TForm* form() const { return static_cast<TForm*>(widget()); }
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
            text = toQt(button()->Caption());
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->Checked();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Checking is what a click does; an action on a disabled button does nothing.
        if (action == toggleAction() || action == pressAction()) {
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    TRadioButton* button() const { return static_cast<TRadioButton*>(widget()); }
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
