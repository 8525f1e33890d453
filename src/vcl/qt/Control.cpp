#include "Fonts.h"
#include "Widget.h"
#include "Widgets.h"

#include <QFont>
#include <QStringDecoder>

#include <limits>

namespace vcl {

namespace {

// The dynamic property by which a widget knows its control.
constexpr char controlProperty[] = "vclControl";

QWidget& widgetOf(const TControl& control)
{
    return *control.peer().widget;
}

// The widget, for its place or size: a label takes the size of its text first.
QWidget& placed(const TControl& control)
{
    QWidget& w = widgetOf(control);
    if (auto* label = qobject_cast<qt::LabelWidget*>(&w))
        label->settleBounds();
    return w;
}

} // namespace

namespace qt {

QString toQt(const String& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

String fromQt(const QString& text)
{
    return text.toStdString();
}

TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState state;
    if (modifiers & Qt::ShiftModifier)
        state |= ssShift;
    if (modifiers & Qt::AltModifier)
        state |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        state |= ssCtrl;
    if (buttons & Qt::LeftButton)
        state |= ssLeft;
    if (buttons & Qt::RightButton)
        state |= ssRight;
    if (buttons & Qt::MiddleButton)
        state |= ssMiddle;
    return state;
}

std::unique_ptr<TControl::Peer> makePeer(TControl& control, QWidget* widget)
{
    widget->setProperty(controlProperty, QVariant::fromValue(static_cast<void*>(&control)));
    return std::make_unique<TControl::Peer>(TControl::Peer{widget});
}

QWidget* parentWidget(TWinControl& parent)
{
    return parent.peer().widget;
}

QWidget* widget(const TControl* control)
{
    return control ? control->peer().widget.data() : nullptr;
}

QLabel* widget(const TLabel* label)
{
    return static_cast<QLabel*>(widget(static_cast<const TControl*>(label)));
}

QRadioButton* widget(const TRadioButton* button)
{
    return static_cast<QRadioButton*>(widget(static_cast<const TControl*>(button)));
}

QPushButton* widget(const TButton* button)
{
    return static_cast<QPushButton*>(widget(static_cast<const TControl*>(button)));
}

QAbstractButton* widget(const TSpeedButton* button)
{
    return static_cast<QAbstractButton*>(widget(static_cast<const TControl*>(button)));
}

TControl* control(const QWidget* widget)
{
    return widget ? static_cast<TControl*>(widget->property(controlProperty).value<void*>())
                  : nullptr;
}

} // namespace qt

TControl::TControl(TWinControl* parent) : parent_(parent) {}

void TControl::setPeer(std::unique_ptr<Peer> peer)
{
    peer_ = std::move(peer);
}

TControl::~TControl()
{
    if (peer_ && peer_->widget) {
        peer_->widget->setProperty(controlProperty, QVariant());
        delete peer_->widget;
    }
}

void TControl::SetName(const String& value)
{
    name_ = value;
    widgetOf(*this).setObjectName(QString::fromStdString(value));
}

int TControl::Left() const
{
    return placed(*this).x();
}

void TControl::SetLeft(int value)
{
    QWidget& w = placed(*this);
    w.move(value, w.y());
}

int TControl::Top() const
{
    return placed(*this).y();
}

void TControl::SetTop(int value)
{
    QWidget& w = placed(*this);
    w.move(w.x(), value);
}

int TControl::Width() const
{
    return placed(*this).width();
}

void TControl::SetWidth(int value)
{
    QWidget& w = placed(*this);
    w.resize(value, w.height());
}

int TControl::Height() const
{
    return placed(*this).height();
}

void TControl::SetHeight(int value)
{
    QWidget& w = placed(*this);
    w.resize(w.width(), value);
}

bool TControl::Visible() const
{
    return !widgetOf(*this).isHidden();
}

void TControl::SetVisible(bool value)
{
    widgetOf(*this).setVisible(value);
}

bool TControl::Enabled() const
{
    return widgetOf(*this).isEnabled();
}

void TControl::SetEnabled(bool value)
{
    widgetOf(*this).setEnabled(value);
}

void TControl::SetFontName(const String& value)
{
    QWidget& w = widgetOf(*this);
    QFont font = w.font();
    font.setFamilies(fontFamilies(QString::fromStdString(value)));
    w.setFont(font);
}

// The character height is Qt's pixel size; the cell height would include the internal
// leading, which Qt cannot ask for.
bool TControl::SetFontHeight(int value)
{
    if (value >= 0 || value == std::numeric_limits<int>::min())
        return false;
    QWidget& w = widgetOf(*this);
    QFont font = w.font();
    font.setPixelSize(-value);
    w.setFont(font);
    return true;
}

void TControl::SetFontStyle(TFontStyles value)
{
    QWidget& w = widgetOf(*this);
    QFont font = w.font();
    font.setBold(value.testFlag(fsBold));
    font.setItalic(value.testFlag(fsItalic));
    font.setUnderline(value.testFlag(fsUnderline));
    font.setStrikeOut(value.testFlag(fsStrikeOut));
    w.setFont(font);
}

// Qt's fonts are Unicode: a character set picks nothing.
void TControl::SetFontCharset(TFontCharset) {}

void TControl::SetFontColor(TColor value)
{
    QWidget& w = widgetOf(*this);
    QPalette palette = w.palette();
    palette.setColor(QPalette::WindowText, palette.color(qt::paletteRole(value)));
    w.setPalette(palette);
}

bool TWinControl::TabStop() const
{
    return (widgetOf(*this).focusPolicy() & Qt::TabFocus) != 0;
}

void TWinControl::SetTabStop(bool value)
{
    widgetOf(*this).setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace vcl
