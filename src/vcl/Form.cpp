#include "Form.h"

#include "Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWindow>

namespace vcl {

TForm::TForm() : TControl(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    applyWindowFlags();
}

TForm::~TForm() = default;

void TForm::SetClientWidth(int value)
{
    if (borderStyle_ == TFormBorderStyle::bsSingle)
        setFixedWidth(value);
    else
        resize(value, height());
}

void TForm::SetClientHeight(int value)
{
    if (borderStyle_ == TFormBorderStyle::bsSingle)
        setFixedHeight(value);
    else
        resize(width(), value);
}

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    borderStyle_ = value;
    if (value == TFormBorderStyle::bsSingle) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    applyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons value)
{
    borderIcons_ = value;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    Qt::WindowFlags flags = windowFlags() & Qt::WindowType_Mask;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_ & biSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_ & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (borderIcons_ & biMaximize && borderStyle_ == TFormBorderStyle::bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
}

void TForm::Show()
{
    // A window newly shown comes up on top by itself; one already shown is brought there.
    if (isVisible())
        raise();
    show();
    activateWindow();
}

int TForm::ShowModal()
{
    if (isVisible() || modalLoop_)
        return mrNone;

    // The form shown over: X11 window managers keep a dialog above the window it is
    // transient for, and only a dialog may be transient for another window.
    QWidget* over = QApplication::activeWindow();
    if (!over && Application)
        over = Application->MainForm();
    if (over == this)
        over = nullptr;
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    winId();
    windowHandle()->setTransientParent(over ? over->windowHandle() : nullptr);

    modalResult_ = mrNone;
    QEventLoop loop;
    modalLoop_ = &loop;
    Show();
    while (modalResult_ == mrNone && !(Application && Application->Terminated()))
        loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
    if (over)
        over->activateWindow();
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::SetModalResult(int value)
{
    modalResult_ = value;
    if (modalLoop_ && value != mrNone)
        modalLoop_->quit();
}

void TForm::Close()
{
    close();
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (modalLoop_) {
        event->ignore();
        SetModalResult(mrCancel);
        return;
    }
    if (Application && Application->MainForm() == this) {
        // A window blocked by a modal one takes no input, a close request included.
        if (QApplication::activeModalWidget()) {
            event->ignore();
            return;
        }
        Application->Terminate();
    }
    event->accept();
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Alt+F4 closes the window, as the system does where no window manager takes the key.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        Close();
        return;
    }
    TControl::keyPressEvent(event);
}

void TForm::DoCreate()
{
    fire(OnCreate, this);
}

} // namespace vcl
