#pragma once

#include "Control.h"

namespace vcl {

// The radio buttons of one parent form one group: checking one clears the others. Only the
// checked one is a tab stop, so Tab enters the group at its selection. The arrow keys move
// to the next (Down, Right) or previous (Up, Left) button of the group in tab order, wrapping
// round at the ends, and check it. A click anywhere in its rectangle checks it.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TWinControl& parent);

    const String& Caption() const { return caption_; }
    void SetCaption(const String& value);

    bool Checked() const { return checked_; }
    // Checking one clears the others of its group.
    void SetChecked(bool value);

private:
    String caption_;
    bool checked_ = false;
};

// The radio buttons of `parent`: only the checked one is a tab stop.
void updateRadioGroup(TWinControl& parent);

} // namespace vcl
