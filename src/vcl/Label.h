#pragma once

#include "Control.h"

#include <QLabel>
#include <QStringList>

namespace vcl {

// Text on the parent's face: left-aligned, from the top, one row per line of the caption
// (lines break at a carriage return, a line feed or both), never wrapped, blanks at the ends
// of lines kept. With AutoSize on, the label takes the size of its text: the widest line by
// as many rows as there are lines, each row the height of the font. It takes no focus and
// no mouse input. Its text is what it tells assistive technology, one line a row.
class TLabel : public TControl<QLabel> {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent);

    String Caption() const { return fromQt(caption_); }
    void SetCaption(const String& value);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

    // The size the text needs.
    QSize textSize() const;

    QSize sizeHint() const override { return textSize(); }
    QSize minimumSizeHint() const override { return textSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void adjustBounds();

    QString caption_;
    QStringList lines_;
    bool autoSize_ = true;
};

} // namespace vcl
