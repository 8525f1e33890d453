#pragma once

#include "Control.h"

#include <vector>

namespace vcl {

// Text on the parent's face: left-aligned, from the top, one row per line of the caption
// (lines break at a carriage return, a line feed or both), never wrapped, blanks at the ends
// of lines kept. With AutoSize on, the label takes the size of its text: the widest line by
// as many rows as there are lines, each row the height of the font. It takes no focus and
// no mouse input. Its text is what it tells assistive technology, one line a row.
class TLabel : public TControl {
public:
    explicit TLabel(TWinControl& parent);

    const String& Caption() const { return caption_; }
    void SetCaption(const String& value);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

    // The caption's lines, as the label shows them.
    const std::vector<String>& Lines() const { return lines_; }

private:
    // The port's part of SetCaption, SetAutoSize and a new font: show the lines and, with
    // AutoSize, take their size.
    void update();

    String caption_;
    std::vector<String> lines_{String()};
    bool autoSize_ = true;
};

// The lines of a caption: it breaks at CR, LF and CR LF.
std::vector<String> captionLines(const String& caption);

} // namespace vcl
