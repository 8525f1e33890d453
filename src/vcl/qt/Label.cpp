#include "Widgets.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace vcl::qt {

LabelWidget::LabelWidget(QWidget* parent) : QLabel(parent), lines_(QString())
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LabelWidget::setLines(const QStringList& lines)
{
    lines_ = lines;
    laidOut_.clear();
    // QLabel breaks plain text at line feeds only; its text is what assistive technology
    // reads.
    setText(lines_.join(QLatin1Char('\n')));
    update();
}

QSize LabelWidget::textSize() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    for (const QString& line : lines_)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * static_cast<int>(lines_.size())};
}

// Each row is drawn at the font's height below the last, the way the layout measured it
// (QLabel would add the font's leading between rows).
void LabelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    if (laidOut_.size() != static_cast<std::size_t>(lines_.size())) {
        laidOut_.clear();
        for (const QString& line : lines_) {
            QStaticText text(line);
            text.setTextFormat(Qt::PlainText);
            text.prepare(QTransform(), font());
            laidOut_.push_back(text);
        }
    }
    const int height = QFontMetrics(font()).height();
    int top = 0;
    for (const QStaticText& line : laidOut_) {
        painter.drawStaticText(0, top, line);
        top += height;
    }
}

void LabelWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        laidOut_.clear();
    QLabel::changeEvent(event);
}

} // namespace vcl::qt
