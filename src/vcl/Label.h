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

    // With AutoSize, takes the size of the text now if a new caption or font has not been
    // measured yet (the form's EndLoad does this for the layout's labels).
    void settleSize();

protected:
    void fontChanged() override;

private:
    // SetCaption, SetAutoSize and a new font: the lines to the peer, and with AutoSize their
    // size, now or at the end of the form's loading.
    void update();

    String caption_;
    std::vector<String> lines_{String()};
    bool autoSize_ = true;
    bool sizeStale_ = false;
};

} // namespace vcl
