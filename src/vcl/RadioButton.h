#pragma once

#include "Control.h"

#include <QRadioButton>

namespace vcl {

// The radio buttons of one parent form one group: checking one clears the others. Only the
// checked one is a tab stop, so Tab enters the group at its selection. The arrow keys move
// to the next (Down, Right) or previous (Up, Left) button of the group in tab order, wrapping
// round at the ends, and check it.
class TRadioButton : public TControl<QRadioButton> {
    Q_OBJECT
public:
    explicit TRadioButton(QWidget* parent);

    String Caption() const { return fromQt(text()); }
    void SetCaption(const String& value) { setText(toQt(value)); }

    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override;
    // The whole laid-out rectangle takes the click, not just the indicator and the caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    TRadioButton* neighbour(bool forward) const;
};

} // namespace vcl
