#include "Widgets.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace vcl {

TLabel::TLabel(TWinControl& parent) : TControl(&parent)
{
    setPeer(qt::makePeer(*this, new qt::LabelWidget(*this, qt::parentWidget(parent))));
}

void TLabel::update()
{
    static_cast<qt::LabelWidget*>(peer().widget.data())->showLines();
}

namespace qt {

LabelWidget::LabelWidget(TLabel& label, QWidget* parent)
    : QLabel(parent)
    , label_(label)
    , lines_(QString())
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LabelWidget::showLines()
{
    lines_.clear();
    for (const String& line : label_.Lines())
        lines_.append(toQt(line));
    // QLabel breaks plain text at line feeds only.
    setText(lines_.join(QLatin1Char('\n')));
    adjustBounds();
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

// A label out of sight takes its size when it is next looked at (settleBounds): the form
// reader gives a caption and then a font's height, name and style one at a time, and each
// measure in between would load a font that nothing shows. AutoSize turned off still takes
// the size it owed while it was on.
void LabelWidget::adjustBounds()
{
    if (label_.AutoSize())
        boundsStale_ = true;
    if (!label_.AutoSize() || isVisible())
        settleBounds();
}

void LabelWidget::settleBounds()
{
    if (!boundsStale_)
        return;
    boundsStale_ = false;
    resize(textSize());
}

void LabelWidget::showEvent(QShowEvent* event)
{
    settleBounds();
    QLabel::showEvent(event);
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

void LabelWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        adjustBounds();
    QLabel::changeEvent(event);
}

} // namespace qt
} // namespace vcl
