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

    String Caption() const;
    void SetCaption(const String& value);

    bool Checked() const;
    void SetChecked(bool value);
};

} // namespace vcl
