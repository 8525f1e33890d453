// The random run (Run.h) on the Qt port, on Qt's offscreen platform: events go in through
// Qt's window system interface, as a platform plugin hands them on, to the QWindow the
// pointer or the keyboard is in; close requests are QWindow::close (what the window manager's
// close comes to) and QWidget::close (the program's own).

#include "Run.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Widget.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace random_run;
using vcl::qt::widget;

// Null while the form's widget has no native window yet; shownWindow, area and closeKinds each
// allow for that.
QWindow* handle(const vcl::TForm* form)
{
    return widget(form)->windowHandle();
}

// A null window counts as hidden, so a missing handle or a QPointer whose window is gone reads as
// not shown.
bool shownWindow(const QWindow* window)
{
    return window && window->isVisible();
}

QPoint toQt(Point p)
{
    return {p.x, p.y};
}

// A move passes noButton and gets Qt::NoButton.
Qt::MouseButton toQtButton(Button button)
{
    switch (button) {
    case leftButton:
        return Qt::LeftButton;
    case rightButton:
        return Qt::RightButton;
    case middleButton:
        return Qt::MiddleButton;
    case noButton:
        break;
    }
    return Qt::NoButton;
}

// Each bit set gives its Qt button, so held 5 (left and middle) gives Qt::LeftButton |
// Qt::MiddleButton.
Qt::MouseButtons toQtButtons(Buttons buttons)
{
    Qt::MouseButtons out;
    for (const Button button : {leftButton, rightButton, middleButton}) {
        if (buttons & button)
            out |= toQtButton(button);
    }
    return out;
}

Qt::KeyboardModifiers toQtModifiers(Modifiers modifiers)
{
    Qt::KeyboardModifiers out;
    if (modifiers & shiftModifier)
        out |= Qt::ShiftModifier;
    if (modifiers & controlModifier)
        out |= Qt::ControlModifier;
    if (modifiers & altModifier)
        out |= Qt::AltModifier;
    return out;
}

// A key's code and the text it types, as a keyboard's platform plugin gives them.
struct QtKey {
    int code;
    // Empty for keys that type nothing; a letter's text is set in key() instead.
    const char* text;
};

// Key::letter gives Key_A only as a base: key() adds the letter's distance from 'a', so 'c'
// becomes Key_A + 2, which is Key_C, since Qt numbers Key_A to Key_Z one after another.
QtKey toQtKey(Key key)
{
    switch (key) {
    case Key::tab:
        return {Qt::Key_Tab, "\t"};
    case Key::backtab:
        return {Qt::Key_Backtab, ""};
    case Key::up:
        return {Qt::Key_Up, ""};
    case Key::down:
        return {Qt::Key_Down, ""};
    case Key::left:
        return {Qt::Key_Left, ""};
    case Key::right:
        return {Qt::Key_Right, ""};
    case Key::space:
        return {Qt::Key_Space, " "};
    case Key::enter:
        return {Qt::Key_Return, "\r"};
    case Key::keypadEnter:
        return {Qt::Key_Enter, "\r"};
    case Key::escape:
        return {Qt::Key_Escape, "\x1b"};
    case Key::f4:
        return {Qt::Key_F4, ""};
    case Key::letter:
        return {Qt::Key_A, ""}; // the letter's own, below
    case Key::menu:
        return {Qt::Key_Menu, ""};
    case Key::f10:
        return {Qt::Key_F10, ""};
    case Key::shift:
        return {Qt::Key_Shift, ""};
    case Key::control:
        return {Qt::Key_Control, ""};
    case Key::alt:
        return {Qt::Key_Alt, ""};
    }
    // Reached only for a value outside the enumerators.
    return {Qt::Key_unknown, ""};
}

// Routes input as a platform plugin would, keeping its own implicit grab and last window so
// pointer events go where a window system would send them.
class QtPort final : public Port {
public:
    // The call is posted to the context object, so whichever loop processes events next runs it,
    // the prompt's modal loop included; the context is made again after dropLater removed it.
    void later(std::function<void()> task) override
    {
        if (!context_)
            context_ = std::make_unique<QObject>();
        QMetaObject::invokeMethod(context_.get(), std::move(task), Qt::QueuedConnection);
    }

    // The queued calls are the context's, and go with it.
    void dropLater() override { context_.reset(); }

    // Status 0, so exec returns as from a normal end.
    void quit() override { QCoreApplication::exit(0); }

    // Polls with at most 10 ms of event processing a turn and has no time limit of its own.
    void waitForQuestion() override
    {
        // Shown and active, as a user finds it. (QTest::qWaitFor would sleep 10 ms a turn.)
        QWidget* question = widget(Form1);
        // The handle is checked first, because a widget not yet shown may have no QWindow.
        const auto up = [question] {
            return question->windowHandle() && question->windowHandle()->isExposed()
                   && QApplication::activeWindow() == question;
        };
        while (!up())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The starting pointer place is not needed, as each event carries its own; the grab and last
    // window are cleared so a new program's first events are not sent to the old program's
    // windows.
    void programStarted(Point) override
    {
        grab_ = nullptr;
        last_ = nullptr;
    }

    bool shown(const vcl::TForm* form) override { return shownWindow(handle(form)); }

    // Any focused window other than the two forms, such as another dialog, gives null.
    const vcl::TForm* focusForm() override
    {
        QWindow* window = QGuiApplication::focusWindow();
        if (!shownWindow(window))
            return nullptr;
        if (window == handle(Form2))
            return Form2;
        return window == handle(Form1) ? Form1 : nullptr;
    }

    // A form's QWindow geometry is its client area in screen pixels; without a handle the widget's
    // geometry stands in. A control's top left corner is mapped to the screen and paired with its
    // size.
    Area area(const vcl::TControl* control) override
    {
        if (const auto* form = dynamic_cast<const vcl::TForm*>(control)) {
            const QRect r = handle(form) ? handle(form)->geometry() : widget(form)->geometry();
            return {r.x(), r.y(), r.width(), r.height()};
        }
        const QWidget* shown = widget(control);
        const QPoint at = shown->mapToGlobal(QPoint(0, 0));
        return {at.x(), at.y(), shown->width(), shown->height()};
    }

    std::string describe(Point at, Buttons held) override
    {
        const QPoint global = toQt(at);
        // The same routing as pointer(), so the text names where the event really goes; any window
        // that is not Form1's is described as Form2.
        QWindow* window = pointerWindow(global, held);
        const vcl::TForm* form = window == handle(Form1) ? static_cast<vcl::TForm*>(Form1)
                                                         : static_cast<vcl::TForm*>(Form2);
        QWidget* shownForm = widget(form);
        const QPoint local = shownForm->mapFromGlobal(global);
        std::string text = join(pointText(at), " on ", form->Name());
        // The grabbing or last window can take an event outside itself; the text then names no
        // control.
        if (!shownForm->rect().contains(local))
            return join(text, " (outside it)");
        // childAt gives the deepest child under the point; one with no VCL control behind it adds
        // nothing.
        if (QWidget* child = shownForm->childAt(local))
            if (const vcl::TControl* control = vcl::qt::control(child))
                text = join(text, ".", control->Name());
        return text;
    }

    // The checks run in order and the first that finds a fault is returned; for example two shown
    // modal widgets give "2 modal windows are shown" and the modal state.
    std::string windowFault(bool) override
    {
        int modalWindows = 0;
        for (const QWidget* window : QApplication::topLevelWidgets())
            modalWindows += window->isVisible() && window->isModal() ? 1 : 0;
        if (modalWindows > 1)
            return join(std::to_string(modalWindows), " modal windows are shown", modalState());
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != widget(Form2))
            return join("a window other than the prompt is modal", modalState());
        if (Form2->Modal() && modal != widget(Form2))
            return join("the prompt is modal, yet Qt has no modal window", modalState());
        return {};
    }

    // Starts with "; " so it can be appended straight after a fault's words.
    std::string modalState() override
    {
        std::string text;
        if (QWidget* modal = QApplication::activeModalWidget())
            text = join("; the active modal window: ", modal->metaObject()->className(), " \"",
                        modal->windowTitle().toStdString(), "\"");
        return join(text, Form2->Modal() ? "; the prompt is modal" : "; the prompt is not modal");
    }

    // The resident set now and at its highest, as the kernel counts them.
    std::string memory() override
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        std::string rss = "?";
        std::string peak = "?";
        while (std::getline(status, line)) {
            const auto value = [&line] {
                std::string v = line.substr(line.find(':') + 1);
                v.erase(0, v.find_first_not_of(" \t"));
                return v;
            };
            if (line.starts_with("VmRSS:"))
                rss = value();
            else if (line.starts_with("VmHWM:"))
                peak = value();
        }
        return join("resident ", rss, ", peak ", peak);
    }

    void pointer(PointerEvent event, Button button, Point at, Buttons heldBefore, Buttons heldAfter,
                 Modifiers modifiers, long time) override
    {
        const QPoint global = toQt(at);
        QWindow* window = pointerWindow(global, heldBefore);
        // No shown window to take it: the event is dropped.
        if (!window)
            return;
        QEvent::Type type = QEvent::MouseMove;
        if (event == PointerEvent::press) {
            type = QEvent::MouseButtonPress;
            if (heldBefore == noButton)
                grab_ = window;
        } else if (event == PointerEvent::release) {
            type = QEvent::MouseButtonRelease;
            if (heldAfter == noButton)
                grab_ = nullptr;
        }
        last_ = window;
        // Qt takes the buttons after the event, the one that changed, and the time cut to int.
        qt_handleMouseEvent(window, window->mapFromGlobal(QPointF(global)), QPointF(global),
                            toQtButtons(heldAfter), toQtButton(button), type,
                            toQtModifiers(modifiers), static_cast<int>(time));
    }

    // Sent straight to the QWindow with no modifiers and only an angle delta; unlike pointer() it
    // leaves the last window as it was.
    void wheel(Point at, Point delta, Buttons held) override
    {
        const QPoint global = toQt(at);
        if (QWindow* window = pointerWindow(global, held)) {
            QWheelEvent wheel(window->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                              toQt(delta), toQtButtons(held), Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(window, &wheel);
        }
    }

    // A letter types itself unless Alt is held: 'q' gives Key_Q with "q", and with Alt held, Key_Q
    // with no text. Keypad Enter adds KeypadModifier, which tells it apart from Return, as both
    // type "\r".
    void key(const vcl::TForm* form, bool press, Key key, char letter, Modifiers modifiers,
             bool repeat) override
    {
        QtKey qtKey = toQtKey(key);
        QString text = QString::fromLatin1(qtKey.text);
        if (key == Key::letter) {
            qtKey.code += letter - 'a';
            if (!(modifiers & altModifier))
                text = QChar(letter);
        }
        Qt::KeyboardModifiers qtModifiers = toQtModifiers(modifiers);
        if (key == Key::keypadEnter)
            qtModifiers |= Qt::KeypadModifier;
        qt_handleKeyEvent(handle(form), press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey.code,
                          qtModifiers, text, repeat);
    }

    // The window system's close needs a native window, so without one only kind 0 is offered.
    int closeKinds(const vcl::TForm* form) override { return handle(form) ? 2 : 1; }

    std::string closeName(int kind) override
    {
        return kind == 1 ? "QWindow::close" : "QWidget::close";
    }

    void close(const vcl::TForm* form, int kind) override
    {
        // Kind 1 is offered only when the handle exists, so it is not null here.
        if (kind == 1)
            handle(form)->close();
        else
            widget(form)->close();
    }

private:
    // The window a pointer event at `global` goes to: the one holding the pointer while a
    // button is down (the implicit grab), else the topmost shown window under it, else the one
    // it was last in, which sees it leave.
    QWindow* pointerWindow(QPoint global, Buttons held) const
    {
        // A grab whose window is no longer shown is passed over, and the event goes where the
        // pointer is.
        if (held != noButton && shownWindow(grab_))
            return grab_;
        // The prompt is tried first, so where both windows hold the point it is taken as the one
        // on top.
        for (QWindow* window : {handle(Form2), handle(Form1)}) {
            if (shownWindow(window) && window->geometry().contains(global))
                return window;
        }
        if (shownWindow(last_))
            return last_;
        // Null only when the question window is hidden too.
        return shownWindow(handle(Form1)) ? handle(Form1) : nullptr;
    }

    std::unique_ptr<QObject> context_; // the program's queued calls are its
    // QPointer fields turn null when their window is destroyed, so a window of an ended program is
    // never used.
    QPointer<QWindow> grab_;
    QPointer<QWindow> last_;
};

constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Each entry is the action that was in place for the signal at the same index.
struct sigaction crashActionsBefore[std::size(crashSignals)];

// Writes the note made ahead of time, then puts back the earlier action; when the handler returns,
// the fault or abort raises the signal again and that action handles it.
extern "C" void onCrash(int signal)
{
    const char* note = crashNote();
    ssize_t written = write(STDERR_FILENO, note, std::strlen(note));
    (void)written;
    // What handled the signal before (a sanitizer's report, or the default) takes it from
    // here: a fault comes again as the instruction runs again, and abort() raises it again.
    for (std::size_t i = 0; i < std::size(crashSignals); ++i) {
        if (crashSignals[i] == signal)
            sigaction(signal, &crashActionsBefore[i], nullptr);
    }
}

void catchCrashes()
{
    // No flags are set, and the earlier actions are kept so onCrash can hand each signal back.
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(crashSignals); ++i)
        sigaction(crashSignals[i], &action, &crashActionsBefore[i]);
}

} // namespace

int main(int argc, char* argv[])
{
    // Installed before the port and the run, so a crash at any point after this still writes the
    // seed and event.
    catchCrashes();
    QtPort port;
    return random_run::run(argc, argv, port);
}
