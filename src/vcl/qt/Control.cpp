// The peers of the controls: each holds its control's widget and maps the common calls onto
// it.

#include "Widget.h"
#include "Widgets.h"

#include <QFont>
#include <QStringDecoder>

namespace vcl::qt {

namespace {

// The dynamic property by which a widget knows its control.
constexpr char controlProperty[] = "vclControl";

} // namespace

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

// ---- the peers -----------------------------------------------------------------------------

void WidgetHolder::hold(TControl& control, QWidget* widget)
{
    widget_ = widget;
    widget->setProperty(controlProperty, QVariant::fromValue(static_cast<void*>(&control)));
}

void WidgetHolder::release()
{
    if (widget_) {
        widget_->setProperty(controlProperty, QVariant());
        delete widget_.data();
    }
}

template <class Base>
void WidgetPeer<Base>::setName(const String& name)
{
    widget()->setObjectName(QString::fromStdString(name));
}

template <class Base>
void WidgetPeer<Base>::setBounds(int left, int top, int width, int height)
{
    QWidget* w = widget();
    if (w->pos() != QPoint(left, top))
        w->move(left, top);
    if (w->size() != QSize(width, height))
        w->resize(width, height);
}

template <class Base>
void WidgetPeer<Base>::setText(const String& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget()))
        button->setText(toQt(text));
}

// The control's own parts on the widget; Qt gives a widget its parent's font, part by part,
// where its own has none. The character height is Qt's pixel size (the cell height would
// include the internal leading, which Qt cannot ask for); Qt's fonts are Unicode, so a
// character set picks nothing.
template <class Base>
void WidgetPeer<Base>::setFont(const TFontParts& own, const TFontParts&)
{
    QWidget* w = widget();
    if (own.name || own.height || own.style) {
        QFont font = w->font();
        if (own.name) {
            font.setFamilies({toQt(*own.name)});
            // A stand-in fitted to the face's measures; any other face at its own.
            font.setLetterSpacing(QFont::PercentageSpacing,
                                  100.0 * port::shownFaceSpacing(*own.name));
        }
        if (own.height)
            font.setPixelSize(-*own.height);
        if (own.style) {
            font.setBold(own.style->testFlag(fsBold));
            font.setItalic(own.style->testFlag(fsItalic));
            font.setUnderline(own.style->testFlag(fsUnderline));
            font.setStrikeOut(own.style->testFlag(fsStrikeOut));
        }
        w->setFont(font); // Qt leaves a font equal to the one there alone
    }
    if (own.color) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, palette.color(paletteRole(*own.color)));
        w->setPalette(palette);
    }
}

template <class Base>
void WidgetPeer<Base>::setVisible(bool visible)
{
    widget()->setVisible(visible);
}

template <class Base>
void WidgetPeer<Base>::setEnabled(bool enabled)
{
    widget()->setEnabled(enabled);
}

template class WidgetPeer<port::Peer>;
template class WidgetPeer<port::FormPeer>;

namespace {

using ControlPeer = WidgetPeer<port::Peer>;

class LabelPeer : public ControlPeer {
public:
    LabelPeer(TControl& control, LabelWidget* widget) : ControlPeer(control, widget) {}

    void setText(const String& text) override
    {
        label()->setLines(toQt(text).split(QLatin1Char('\n')));
    }

    // The widget shows the lines already (setText comes first).
    port::Extent textExtent(const std::vector<String>&) const override
    {
        const QSize size = label()->textSize();
        return {size.width(), size.height()};
    }

private:
    LabelWidget* label() const { return static_cast<LabelWidget*>(widget()); }
};

// Tab stops take the focus with Tab; every focusable control takes it with a click.
class FocusPeer : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

    void setTabStop(bool tabStop) override
    {
        widget()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
};

class RadioPeer : public FocusPeer {
public:
    using FocusPeer::FocusPeer;

    void setChecked(bool checked) override
    {
        static_cast<QAbstractButton*>(widget())->setChecked(checked);
    }
};

class PanelPeer : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

    void setBevel(TPanelBevel) override { widget()->update(); }
};

class SpeedButtonPeer : public ControlPeer {
public:
    using ControlPeer::ControlPeer;

    bool down() const override
    {
        return static_cast<const SpeedButtonWidget*>(widget())->isDownNow();
    }
};

QWidget* parentWidget(const TWinControl& parent)
{
    return widget(&parent);
}

} // namespace

// ---- for code that works with Qt directly --------------------------------------------------

QWidget* widget(const TControl* control)
{
    if (!control)
        return nullptr;
    const auto* holder = dynamic_cast<const WidgetHolder*>(&control->peer());
    return holder ? holder->widget() : nullptr;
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

} // namespace vcl::qt

namespace vcl::port {

std::unique_ptr<Peer> createPeer(Kind kind, TControl& control, TWinControl& parent)
{
    using namespace qt;
    QWidget* in = parentWidget(parent);
    switch (kind) {
    case Kind::Label:
        return std::make_unique<LabelPeer>(control, new LabelWidget(in));
    case Kind::RadioButton:
        return std::make_unique<RadioPeer>(
            control, new RadioWidget(static_cast<TRadioButton&>(control), in));
    case Kind::Button:
        return std::make_unique<FocusPeer>(control,
                                           new ButtonWidget(static_cast<TButton&>(control), in));
    case Kind::Panel:
        return std::make_unique<PanelPeer>(control,
                                           new PanelWidget(static_cast<TPanel&>(control), in));
    case Kind::SpeedButton:
        return std::make_unique<SpeedButtonPeer>(
            control, new SpeedButtonWidget(static_cast<TSpeedButton&>(control), in));
    case Kind::Form:
        break;
    }
    return nullptr;
}

} // namespace vcl::port
