#include "Widgets.h"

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
    const QFontMetrics metrics(font());
    int baseline = metrics.ascent();
    for (const QString& line : lines_) {
        painter.drawText(0, baseline, line);
        baseline += metrics.height();
    }
}

} // namespace vcl::qt
