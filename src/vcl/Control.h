#pragma once

// Pieces every control of the forms layer shares: the Sender type, the shift state that
// comes with mouse events, the event types, the common properties, and the one place where
// an event handler is called.
//
// A control *is* its Qt widget: the widget tree owns the controls, and a control's name is
// its objectName, so a form's components can be found by the names its resource gives them.

#include "Types.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

#include <functional>
#include <utility>

namespace vcl {

TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// Shows what escaped a handler and lets the event loop go on (defined with the application).
void handleException() noexcept;

// The layer's UTF-8 text as Qt's and back. A U+FEFF at the start is kept, as the text's own
// character (QString::fromStdString would drop it as a byte order mark).
QString toQt(const String& text);
String fromQt(const QString& text);

// The dynamic property that holds a control's TabOrder.
inline constexpr char tabOrderProperty[] = "vclTabOrder";

// The palette role that stands for a system colour.
constexpr QPalette::ColorRole paletteRole(TColor color)
{
    return color == TColor::clBtnFace ? QPalette::Button : QPalette::WindowText;
}

// Calls an event handler, if one is assigned. Nothing a handler throws gets past this into
// Qt's event dispatch, which cannot carry exceptions.
template <class Event, class... Args>
void fire(const Event& event, Args&&... args) noexcept
{
    if (!event)
        return;
    try {
        event(std::forward<Args>(args)...);
    } catch (...) {
        handleException();
    }
}

// The common properties, named as the layouts name them, on top of a Qt widget class.
template <class Widget>
class TControl : public Widget, public TObject {
public:
    explicit TControl(QWidget* parent) : Widget(parent) {}

    QString Name() const { return this->objectName(); }
    void SetName(const String& value) { this->setObjectName(QString::fromStdString(value)); }

    // Where the control comes in its parent's tab order; the form arranges the focus chain
    // once its layout is loaded (TForm::ArrangeTabOrder).
    void SetTabOrder(int value) { this->setProperty(tabOrderProperty, value); }

    int Left() const { return this->x(); }
    void SetLeft(int value) { this->move(value, this->y()); }
    int Top() const { return this->y(); }
    void SetTop(int value) { this->move(this->x(), value); }
    int Width() const { return this->width(); }
    void SetWidth(int value) { this->resize(value, this->height()); }
    int Height() const { return this->height(); }
    void SetHeight(int value) { this->resize(this->width(), value); }

    // A control's own flag: a control stays Visible while its parent is hidden.
    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool value) { this->setVisible(value); }

    bool Enabled() const { return this->isEnabled(); }
    void SetEnabled(bool value) { this->setEnabled(value); }

    // The font, a part at a time, as a layout gives it.
    void SetFontName(const String& value)
    {
        QFont font = this->font();
        font.setFamilies({QString::fromStdString(value)});
        this->setFont(font);
    }
    // A negative height is the character height, which is Qt's pixel size; the positive kind
    // would include the internal leading, which Qt cannot ask for, so it is refused.
    bool SetFontHeight(int value)
    {
        if (value >= 0)
            return false;
        QFont font = this->font();
        font.setPixelSize(-value);
        this->setFont(font);
        return true;
    }
    void SetFontStyle(TFontStyles value)
    {
        QFont font = this->font();
        font.setBold(value.testFlag(fsBold));
        font.setItalic(value.testFlag(fsItalic));
        font.setUnderline(value.testFlag(fsUnderline));
        font.setStrikeOut(value.testFlag(fsStrikeOut));
        this->setFont(font);
    }
    // Qt's fonts are Unicode: a character set picks nothing.
    void SetFontCharset(TFontCharset) {}
    void SetFontColor(TColor value)
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, palette.color(paletteRole(value)));
        this->setPalette(palette);
    }

    // Tab stops take the focus with Tab; every focusable control takes it with a click.
    bool TabStop() const { return (this->focusPolicy() & Qt::TabFocus) != 0; }
    void SetTabStop(bool value) { this->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus); }
};

} // namespace vcl
