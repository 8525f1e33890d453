#pragma once

// The Qt port's side of the controls: each control's peer is a Qt widget of the matching
// kind, which knows its control and tells it of what the user does.

#include "Button.h"
#include "Form.h"
#include "Label.h"
#include "Panel.h"
#include "RadioButton.h"
#include "SpeedButton.h"
#include "Widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMargins>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <memory>
#include <optional>

class QEventLoop;

namespace vcl {

struct TControl::Peer {
    // Null once Qt has taken the widget down (with its window, say).
    QPointer<QWidget> widget;
};

namespace qt {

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

// The peer of `control`, shown by `widget`; the control owns the widget from here on.
std::unique_ptr<TControl::Peer> makePeer(TControl& control, QWidget* widget);

// The widget of a control's parent, for a new control's widget to go in.
QWidget* parentWidget(TWinControl& parent);

class FormWidget : public QWidget {
    Q_OBJECT
public:
    explicit FormWidget(TForm& form);

    // Null while the form is being destroyed.
    TForm* form() const { return form_; }
    void release() { form_ = nullptr; }

    void applyWindowFlags();
    // The first showing's check of the laid-out place (see TForm::Show).
    void placeOnFirstShow();
    // The place is the user's from here on.
    void stopPlacing() { placeGuessed_ = false; }

    QEventLoop* modalLoop = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Where the frame goes if laid out at `place`: there, or as near as keeps it on the screen.
    QPoint keptOnScreen(QPoint place, const QMargins& frameMargins) const;
    // The frame around the window, once it is known.
    std::optional<QMargins> frameMargins() const;
    void checkPlaceWithFrame();

    TForm* form_;
    bool placed_ = false;       // the laid-out place has been checked against the screen
    bool placeGuessed_ = false; // ... with frame margins guessed before the window manager's
    QPoint placeAskedFor_;
    static QMargins knownFrameMargins_; // the window manager's frame, once one form has it
};

class LabelWidget : public QLabel {
    Q_OBJECT
public:
    LabelWidget(TLabel& label, QWidget* parent);

    // The size the text needs.
    QSize textSize() const;
    // Shows the label's lines and, with AutoSize, takes their size.
    void showLines();
    // With AutoSize, takes the size of the text now if a new caption or font has not yet
    // been measured.
    void settleBounds();

    QSize sizeHint() const override { return textSize(); }
    QSize minimumSizeHint() const override { return textSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void adjustBounds();

    TLabel& label_;
    QStringList lines_;
    bool boundsStale_ = false;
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

    TSpeedButton& button_;
    bool pressed_ = false;
    bool over_ = false;
};

} // namespace qt
} // namespace vcl
