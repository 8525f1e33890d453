#pragma once

// The Qt port's side of the controls: each control's peer holds a Qt widget of the matching
// kind, which knows its control and tells it of what the user does.

#include "Button.h"
#include "Form.h"
#include "Label.h"
#include "Panel.h"
#include "Port.h"
#include "RadioButton.h"
#include "SpeedButton.h"
#include "Widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMargins>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStaticText>
#include <QStyle>
#include <QWidget>

#include <memory>
#include <optional>

namespace vcl::qt {

// The layer's UTF-8 text as Qt's and back. A U+FEFF at the start is kept, as the text's own
// character (QString::fromStdString would drop it as a byte order mark).
QString toQt(const String& text);
String fromQt(const QString& text);

TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// The palette role that stands for a system colour.
constexpr QPalette::ColorRole paletteRole(TColor color)
{
    return color == TColor::clBtnFace ? QPalette::Button : QPalette::WindowText;
}

// What every peer of the port has: the widget that shows its control.
class WidgetHolder {
public:
    virtual ~WidgetHolder() = default;
    // Null once Qt has taken the widget down (with its window, say).
    QWidget* widget() const { return widget_.data(); }

protected:
    void hold(TControl& control, QWidget* widget);
    void release();

private:
    QPointer<QWidget> widget_;
};

// A peer that maps the common calls onto its widget; the control owns the widget through it.
template <class Base>
class WidgetPeer : public Base, public WidgetHolder {
public:
    WidgetPeer(TControl& control, QWidget* widget) { hold(control, widget); }
    ~WidgetPeer() override { release(); }

    void setName(const String& name) override;
    void setBounds(int left, int top, int width, int height) override;
    void setText(const String& text) override;
    void setFont(const TFontParts& own, const TFontParts& resolved) override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
};

class FormWidget : public QWidget {
    Q_OBJECT
public:
    explicit FormWidget(TForm& form);

    // Null while the form is being destroyed.
    TForm* form() const { return form_; }
    void release() { form_ = nullptr; }

    void applyWindowFlags(TFormBorderStyle style, TBorderIcons icons);
    // The frame around the window as far as it is known: the window system's, that of a
    // form framed before, or none; `guessed` says which.
    QMargins frameMargins(bool& guessed) const;
    // The place is the user's from here on.
    void stopPlacing() { placeGuessed_ = false; }
    void startPlacing(bool guessed) { placeGuessed_ = guessed; }

    bool fixedSize = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The frame the window system gives, once it has framed the window.
    std::optional<QMargins> knownFrameMargins() const;
    void checkPlaceWithFrame();

    TForm* form_;
    bool placeGuessed_ = false; // the place was checked with frame margins guessed
    static QMargins lastFrameMargins_; // the window manager's frame, once one form has it
};

class LabelWidget : public QLabel {
    Q_OBJECT
public:
    LabelWidget(QWidget* parent);

    void setLines(const QStringList& lines);
    // The size the text needs.
    QSize textSize() const;

    QSize sizeHint() const override { return textSize(); }
    QSize minimumSizeHint() const override { return textSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList lines_;
    // Each line laid out once for its font, so that a repaint (a button passing over the
    // label, say) only draws it.
    std::vector<QStaticText> laidOut_;
};

class RadioWidget : public QRadioButton {
    Q_OBJECT
public:
    RadioWidget(TRadioButton& button, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override;
    // The whole laid-out rectangle takes the click, not just the indicator and the caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    RadioWidget* neighbour(bool forward) const;
};

class ButtonWidget : public QPushButton {
    Q_OBJECT
public:
    ButtonWidget(TButton& button, QWidget* parent);
};

class PanelWidget : public QWidget {
    Q_OBJECT
public:
    PanelWidget(TPanel& panel, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPanel& panel_;
};

// Qt's implicit mouse grab gives a press's movements wherever the pointer goes.
class SpeedButtonWidget : public QAbstractButton {
    Q_OBJECT
public:
    SpeedButtonWidget(TSpeedButton& button, QWidget* parent);

    bool isDownNow() const { return pressed_ && over_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setOver(bool over);

    // What the face was drawn for.
    struct Face {
        QStyle::State state;
        QSize size;
        qreal ratio = 0;
        QString text;
        QString font;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        friend bool operator==(const Face&, const Face&) = default;
    };

    TSpeedButton& button_;
    QPixmap face_;
    Face faceKey_;
    bool pressed_ = false;
    bool over_ = false;
};

} // namespace vcl::qt
