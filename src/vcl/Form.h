#pragma once

#include "Control.h"

#include <QPointer>

#include <optional>

class QEventLoop;

namespace vcl {

// `frame` moved just enough to lie inside `area`. A frame too big for the area lies on its
// left or top edge, so that the title bar stays in reach.
QRect keptInside(const QRect& frame, const QRect& area);

// A top-level window. Its layout comes from its form resource (see FormReader.h); the class
// derived from it holds the components' fields and the event handlers.
//
// Left and Top place the window's outer frame on the screen; ClientWidth and ClientHeight
// size the area inside the frame, which is the widget itself in Qt.
class TForm : public TControl<QWidget> {
    Q_OBJECT
public:
    TForm();
    ~TForm() override;

    String Caption() const { return fromQt(windowTitle()); }
    void SetCaption(const String& value) { setWindowTitle(toQt(value)); }

    int ClientWidth() const { return width(); }
    void SetClientWidth(int value);
    int ClientHeight() const { return height(); }
    void SetClientHeight(int value);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons value);

    void SetColor(TColor value) { setBackgroundRole(paletteRole(value)); }

    // The first showing keeps the laid-out place if the whole window fits on its screen's
    // available area there, and moves it just enough to fit if not.
    void Show();
    // Shows the form over the others, which take no input until it closes, and returns its
    // ModalResult. A form that is already visible is not shown again: the result is mrNone.
    int ShowModal();
    // Closing a modally shown form only ends the modal showing, with mrCancel. Closing the
    // main form ends the application; any other form is hidden.
    void Close();

    int ModalResult() const { return modalResult_; }
    // Any result but mrNone ends a modal showing.
    void SetModalResult(int value);

    bool Modal() const { return modalLoop_ != nullptr; }

    TNotifyEvent OnCreate;

    // Runs OnCreate once the layout is loaded.
    void DoCreate();

    // Puts each parent's controls that have a TabOrder into the focus chain in that order
    // (equal orders keep the order the controls were made in).
    void ArrangeTabOrder();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyWindowFlags();
    // Where the frame goes if laid out at `place`: there, or as near as keeps it on the screen.
    QPoint keptOnScreen(QPoint place, const QMargins& frameMargins) const;
    // The frame around the window, once it is known.
    std::optional<QMargins> frameMargins() const;
    void checkPlaceWithFrame();

    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    bool placed_ = false;       // the laid-out place has been checked against the screen
    bool placeGuessed_ = false; // ... with frame margins guessed before the window manager's
    QPoint placeAskedFor_;
    static QMargins knownFrameMargins_; // the window manager's frame, once one form has it
};

} // namespace vcl
