/*
 * Shows a caption as rows of plain text and paints them itself. The caption is split at CR, LF or
 * CRLF into lines_, and the label's text gets those lines joined by line feeds. With autoSize on,
 * the label is resized to the widest line by the font height times the number of lines. A new
 * caption or font measures it again.
 */
#include "Label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace vcl {

namespace {

// Example: "a\r\nb\n" gives "a", "b" and a trailing "". Any text, even an empty one, gives at
// least one line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // A CR followed by an LF makes a single break, not an empty line between them.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

} // namespace

TLabel::TLabel(QWidget* parent) : TControl(parent), lines_(QString())
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLabel::SetCaption(const String& utf8)
{
    const QString value = toQt(utf8);
    // An unchanged caption does not re-split, resize or repaint.
    if (value == caption_)
        return;
    caption_ = value;
    lines_ = splitLines(value);
    // QLabel breaks plain text at line feeds only.
    setText(lines_.join(QLatin1Char('\n')));
    adjustBounds();
    update();
}

void TLabel::SetAutoSize(bool value)
{
    // Turning autoSize off keeps the current size.
    autoSize_ = value;
    adjustBounds();
}

QSize TLabel::textSize() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    for (const QString& line : lines_)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Example: 3 lines at a font height of 16 give a height of 48.
    return {width, metrics.height() * static_cast<int>(lines_.size())};
}

void TLabel::adjustBounds()
{
    if (autoSize_)
        resize(textSize());
}

// Each row is drawn at the font's height below the last, the way the layout measured it
// (QLabel would add the font's leading between rows).
void TLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    int baseline = metrics.ascent();
    for (const QString& line : lines_) {
        painter.drawText(0, baseline, line);
        baseline += metrics.height();
    }
}

void TLabel::changeEvent(QEvent* event)
{
    // The size is measured again before the base class handles the change.
    if (event->type() == QEvent::FontChange)
        adjustBounds();
    TControl::changeEvent(event);
}

} // namespace vcl
