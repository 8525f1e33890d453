// The random run (Run.h) on the Win32 port, under Wine on an Xvfb display of its own
// (tests/win32_display.sh). Every event reaches the program as the system hands a user's
// input on: a window message posted to the real window it would go to, and taken from the
// queue by the program's own loop (the port's dispatchOne, with the dialog manager), with
// all it brings about, before the next one goes in.
//
// The pointer: the system cursor moves with it (SetCursorPos), and its messages go to the
// window that holds the pointer (SetCapture, as the system's buttons do while pressed, and a
// form for its pressed speed button), else to the window under it as the system picks it
// (WindowFromPoint). Labels and speed buttons have no window: their form hit-tests them. A window that the prompt's modal
// showing disabled gets only WM_SETCURSOR with HTERROR, as from the system. A press on a
// window not yet active asks it with WM_MOUSEACTIVATE first, and a second press close by in
// time and place is a double click where the window's class takes them (CS_DBLCLKS). Only
// client areas take the pointer: the frames, like a window manager's, are left alone. Keys
// go to the window with the focus (WM_SYSKEYDOWN while Alt is held, and for F10), with the
// keyboard state (GetKeyState) as the keys pressed so far leave it; the wheel goes to the
// focus too. Close requests are a posted WM_CLOSE, as a program sends it, and
// WM_SYSCOMMAND SC_CLOSE, as the close box, the system menu or the window manager sends it.
//
// What the system's own pointer adds (SetCursorPos makes it send a move of its own, and the
// X server's pointer could add more) is taken out of the queue unread: the run's messages
// are the pointer's only ones, so that a seed replays its run.

#include "Run.h"

#include "Port.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Window.h"

// After the forms layer's headers, which <windows.h> must follow (see Window.h).
#include "../Win32Windows.h"

#include <psapi.h>
#include <windowsx.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace random_run;
using vcl::win32::window;
using win32_test::className;
using win32_test::clientOnScreen;
using win32_test::utf8;
using win32_test::windowText;

// The run's own window, which no form knows: the next task runs when it gets this message.
constexpr UINT taskMessage = WM_APP + 1;
constexpr wchar_t runClass[] = L"VokrintaRandomRun";

bool isForm(HWND w)
{
    return w == window(Form1) || w == window(Form2);
}

// The messages of a button: pressed, released, and pressed again soon after in the same place.
struct ButtonMessages {
    Button button;
    UINT down;
    UINT up;
    UINT doubleClick;
    WPARAM flag;
    int key;
};

constexpr ButtonMessages buttonMessages[] = {
    {leftButton, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON, VK_LBUTTON},
    {rightButton, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON, VK_RBUTTON},
    {middleButton, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON, VK_MBUTTON},
};

const ButtonMessages& messagesOf(Button button)
{
    for (const ButtonMessages& m : buttonMessages) {
        if (m.button == button)
            return m;
    }
    return buttonMessages[0];
}

// A key's virtual-key code, and whether it is one of the keyboard's extended keys.
struct VirtualKey {
    UINT code;
    bool extended;
};

VirtualKey virtualKey(Key key, char letter)
{
    switch (key) {
    case Key::tab:
    case Key::backtab:
        return {VK_TAB, false};
    case Key::up:
        return {VK_UP, true};
    case Key::down:
        return {VK_DOWN, true};
    case Key::left:
        return {VK_LEFT, true};
    case Key::right:
        return {VK_RIGHT, true};
    case Key::space:
        return {VK_SPACE, false};
    case Key::enter:
        return {VK_RETURN, false};
    case Key::keypadEnter:
        return {VK_RETURN, true};
    case Key::escape:
        return {VK_ESCAPE, false};
    case Key::f4:
        return {VK_F4, false};
    case Key::letter:
        return {static_cast<UINT>('A' + (letter - 'a')), false};
    case Key::menu:
        return {VK_APPS, true};
    case Key::f10:
        return {VK_F10, false};
    case Key::shift:
        return {VK_SHIFT, false};
    case Key::control:
        return {VK_CONTROL, false};
    case Key::alt:
        return {VK_MENU, false};
    }
    return {0, false};
}

class Win32Port final : public Port {
public:
    Win32Port()
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = runProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = runClass;
        RegisterClassExW(&windowClass);
        // A message-only window: no form sees it, and it shows nowhere.
        runWindow_ = CreateWindowExW(0, runClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     windowClass.hInstance, nullptr);
        SetWindowLongPtrW(runWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    ~Win32Port() override { DestroyWindow(runWindow_); }

    Win32Port(const Win32Port&) = delete;
    Win32Port& operator=(const Win32Port&) = delete;

    // ---- The program's event loops ----
    //
    // A task runs when the loop that runs takes the run's message. It is posted as a task
    // returns to its loop, or as soon as a loop opens inside an event: each event's messages
    // go through the loop's dispatch here (settle), and a loop that one of them opens finds,
    // once it has nothing else to do, the timer that settle set for it. No task's message is
    // ever in the queue while settle takes the messages of an event.

    void later(std::function<void()> task) override
    {
        task_ = std::move(task);
        if (running_ == 0)
            postTask();
    }

    void dropLater() override { task_ = nullptr; }

    void quit() override { PostQuitMessage(0); }

    void waitForQuestion() override
    {
        const HWND question = window(Form1);
        for (;;) {
            settle();
            if (IsWindowVisible(question) && GetForegroundWindow() == question)
                return;
            MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }

    void programStarted(Point pointer) override
    {
        SetCursorPos(pointer.x, pointer.y);
        for (BYTE& state : keys_)
            state = 0;
        SetKeyboardState(keys_);
        altAlone_ = false;
        lastPress_ = {};
    }

    void programGone() override
    {
        // What the program left in the queue goes with it: its quit above all, which the next
        // program's loop would take as its own.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_PAINT)
                DispatchMessageW(&message); // or it stays, the window still to be painted
        }
        queued_ = false;
    }

    // ---- What the window system shows ----

    bool shown(const vcl::TForm* form) override { return IsWindowVisible(window(form)); }

    const vcl::TForm* focusForm() override
    {
        HWND focus = GetFocus();
        if (!focus)
            return nullptr;
        for (const vcl::TForm* form :
             {static_cast<vcl::TForm*>(Form1), static_cast<vcl::TForm*>(Form2)}) {
            HWND w = window(form);
            if ((focus == w || IsChild(w, focus)) && IsWindowVisible(w))
                return form;
        }
        return nullptr;
    }

    Area area(const vcl::TControl* control) override
    {
        RECT r{};
        if (dynamic_cast<const vcl::TForm*>(control)) {
            r = clientOnScreen(window(control));
        } else {
            r = vcl::win32::bounds(control);
            MapWindowPoints(window(control->Parent()), nullptr, reinterpret_cast<POINT*>(&r), 2);
        }
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

    std::string describe(Point at, Buttons) override
    {
        const POINT p{at.x, at.y};
        std::string text = pointText(at);
        HWND top = formUnder(p);
        if (!top) {
            text = join(text, " on no window");
        } else {
            const vcl::TControl* form = vcl::win32::control(top);
            text = join(text, " on ", form->Name());
            HWND child = childUnder(top, p);
            POINT local = p;
            ScreenToClient(child, &local);
            if (const vcl::TControl* drawn = vcl::win32::controlAt(child, local))
                text = join(text, ".", drawn->Name());
            else if (child != top)
                if (const vcl::TControl* control = vcl::win32::control(child))
                    text = join(text, ".", control->Name());
            if (!IsWindowEnabled(top))
                text = join(text, " (which takes no input)");
        }
        if (HWND capture = GetCapture())
            if (const vcl::TControl* control = vcl::win32::control(capture))
                text = join(text, ", held by ", control->Name());
        return text;
    }

    std::string windowFault(bool) override
    {
        if (HWND other = otherWindow())
            return join("a window other than the program's two is shown: ", className(other), " \"",
                        windowText(other), "\"", modalState());
        const bool questionTakesInput = IsWindowEnabled(window(Form1));
        if (Form2->Modal() && questionTakesInput)
            return join("the prompt is modal, yet the question window takes input", modalState());
        if (Form2->Modal() && !IsWindowEnabled(window(Form2)))
            return join("the prompt is modal and takes no input", modalState());
        if (!Form2->Modal() && !questionTakesInput && !vcl::Application->Terminated())
            return join("the question window takes no input with no prompt up", modalState());
        return {};
    }

    std::string modalState() override
    {
        std::string text = Form2->Modal() ? "; the prompt is modal" : "; the prompt is not modal";
        if (inMenuMode())
            text = join(text, "; the system's keyboard menu mode is on");
        text = join(text, IsWindowEnabled(window(Form1)) ? "; the question window takes input"
                                                         : "; the question window takes no input");
        HWND active = GetActiveWindow();
        text = join(text, "; the active window: ",
                    !active                   ? std::string("none")
                    : active == window(Form1) ? std::string("the question window")
                    : active == window(Form2)
                        ? std::string("the prompt")
                        : join(className(active), " \"", windowText(active), "\""));
        if (HWND other = otherWindow())
            text = join(text, "; also shown: ", className(other), " \"", windowText(other), "\"");
        return text;
    }

    // The working set now and at its highest, and the memory the process has committed (its
    // private bytes; Wine leaves PrivateUsage itself at 0).
    std::string memory() override
    {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        if (!GetProcessMemoryInfo(GetCurrentProcess(),
                                  reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                  sizeof counters))
            return "unknown";
        const auto kib = [](SIZE_T bytes) { return join(std::to_string(bytes / 1024), " kB"); };
        return join("working set ", kib(counters.WorkingSetSize), ", peak ",
                    kib(counters.PeakWorkingSetSize), ", committed ", kib(counters.PagefileUsage));
    }

    std::string notes() override
    {
        if (menuModesLeft_ == 0)
            return {};
        return join("the system's keyboard menu mode, which F10 opens, was left with Esc ",
                    std::to_string(menuModesLeft_), " times");
    }

    // ---- Input ----

    void pointer(PointerEvent event, Button button, Point at, Buttons, Buttons heldAfter,
                 Modifiers modifiers, long time) override
    {
        const POINT p{at.x, at.y};
        SetCursorPos(p.x, p.y);
        for (const ButtonMessages& m : buttonMessages)
            setKey(m.key, (heldAfter & m.button) != 0);

        const ButtonMessages& messages = messagesOf(button);
        UINT message = WM_MOUSEMOVE;
        if (event == PointerEvent::press)
            message = messages.down;
        else if (event == PointerEvent::release)
            message = messages.up;

        HWND target = GetCapture();
        if (!target) {
            HWND top = formUnder(p);
            if (!top) {
                // Over no window of the program's: nothing of it reaches the program, and a
                // press there is one that a click on the program's cannot double.
                SetKeyboardState(keys_);
                if (event == PointerEvent::press)
                    lastPress_ = {};
                return;
            }
            if (!IsWindowEnabled(top)) {
                // A disabled window hears of the pointer only so that it can say no.
                if (event == PointerEvent::press)
                    lastPress_ = {};
                withModifiers(modifiers, [&] {
                    SendMessageW(top, WM_SETCURSOR, reinterpret_cast<WPARAM>(top),
                                 MAKELPARAM(HTERROR, message));
                    settle();
                });
                return;
            }
            target = childUnder(top, p);
            if (event == PointerEvent::press && GetForegroundWindow() != top) {
                const LRESULT answer =
                    SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                 MAKELPARAM(HTCLIENT, message));
                if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT)
                    SetForegroundWindow(top);
                settle();
                if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
                    return;
            }
            SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                         MAKELPARAM(HTCLIENT, message));
        }
        if (event == PointerEvent::press)
            message = pressMessage(target, messages, p, time);

        WPARAM flags = 0;
        for (const ButtonMessages& m : buttonMessages)
            flags |= (heldAfter & m.button) ? m.flag : 0;
        if (modifiers & shiftModifier)
            flags |= MK_SHIFT;
        if (modifiers & controlModifier)
            flags |= MK_CONTROL;
        POINT local = p;
        ScreenToClient(target, &local);
        withModifiers(modifiers,
                      [&] { deliver(target, message, flags, MAKELPARAM(local.x, local.y)); });
    }

    // The wheel turns the focus window's, as the system sends it (with the pointer's place).
    void wheel(Point at, Point delta, Buttons held) override
    {
        HWND target = GetFocus();
        if (!target)
            target = GetActiveWindow();
        if (!target)
            return;
        WPARAM flags = 0;
        for (const ButtonMessages& m : buttonMessages)
            flags |= (held & m.button) ? m.flag : 0;
        const bool across = delta.x != 0;
        const int turn = across ? delta.x : delta.y;
        deliver(target, across ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL,
                MAKEWPARAM(flags, static_cast<WORD>(static_cast<short>(turn))),
                MAKELPARAM(at.x, at.y));
    }

    void key(const vcl::TForm* form, bool press, Key key, char letter, Modifiers,
             bool repeat) override
    {
        const VirtualKey vk = virtualKey(key, letter);
        setKey(static_cast<int>(vk.code), press);
        if (vk.code == VK_SHIFT)
            setKey(VK_LSHIFT, press);
        else if (vk.code == VK_CONTROL)
            setKey(VK_LCONTROL, press);
        else if (vk.code == VK_MENU)
            setKey(VK_LMENU, press);
        const bool alt = down(VK_MENU);
        const bool control = down(VK_CONTROL);

        // Alt makes a key a system key, unless Ctrl is down too; F10 is always one. Alt's own
        // release is one only when it was pressed alone.
        bool system = vk.code == VK_F10 || (alt && !control);
        if (press && vk.code == VK_MENU) {
            if (!repeat)
                altAlone_ = true;
        } else if (press) {
            altAlone_ = false;
        } else if (vk.code == VK_MENU) {
            system = altAlone_;
            altAlone_ = false;
        }

        // The focus, if it is in the form; else the form's own window, which has the keys as
        // system keys when it is active with no focus at all.
        HWND formWindow = window(form);
        HWND focus = GetFocus();
        HWND target = formWindow;
        if (focus && (focus == formWindow || IsChild(formWindow, focus)))
            target = focus;
        else if (!focus && GetActiveWindow() == formWindow)
            system = true;

        UINT message =
            press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        const UINT scan = MapVirtualKeyW(vk.code, MAPVK_VK_TO_VSC);
        LPARAM lParam = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
        if (vk.extended)
            lParam |= LPARAM{1} << 24;
        if (alt || (!press && vk.code == VK_MENU && system))
            lParam |= LPARAM{1} << 29;
        if (!press || repeat)
            lParam |= LPARAM{1} << 30;
        if (!press)
            lParam |= LPARAM{1} << 31;
        SetKeyboardState(keys_);
        deliver(target, message, vk.code, lParam);
    }

    int closeKinds(const vcl::TForm*) override { return 2; }

    std::string closeName(int kind) override
    {
        return kind == 1 ? "WM_SYSCOMMAND SC_CLOSE" : "WM_CLOSE";
    }

    void close(const vcl::TForm* form, int kind) override
    {
        if (kind == 1)
            deliver(window(form), WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            deliver(window(form), WM_CLOSE, 0, 0);
    }

private:
    static LRESULT CALLBACK runProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* port = reinterpret_cast<Win32Port*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (port && message == taskMessage) {
            port->queued_ = false;
            port->runTask();
            return 0;
        }
        if (port && message == WM_TIMER) {
            // A loop opened inside an event, and it has run out of messages.
            KillTimer(w, wParam);
            if (wParam >= 1 && wParam <= port->settling_.size()) {
                if (port->leaveMenuMode(wParam))
                    return 0;
                port->settling_[wParam - 1] = false;
            }
            // The run goes on in it.
            port->postTask();
            return 0;
        }
        return DefWindowProcW(w, message, wParam, lParam);
    }

    static bool inMenuMode()
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE);
    }

    // F10 (like Alt pressed alone) puts the window into the system's keyboard menu mode, a
    // loop of the system's over the window's menu, here the system menu: the loop the timer
    // of the settle `timer` went off in. A user leaves it with Esc, and so does the run, once
    // for each time it comes; a menu mode that Esc does not end is a loop like any other,
    // which the run goes on in and so fails.
    bool leaveMenuMode(UINT_PTR timer)
    {
        if (!inMenuMode() || escapes_.size() < timer || escapes_[timer - 1])
            return false;
        escapes_[timer - 1] = true;
        ++menuModesLeft_;
        HWND focus = GetFocus();
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!focus && GetGUIThreadInfo(GetCurrentThreadId(), &info))
            focus = info.hwndMenuOwner;
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC)) << 16;
        PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 1 | scan);
        PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 1 | scan | (LPARAM{3} << 30));
        // Back here should the loop go on.
        SetTimer(runWindow_, timer, USER_TIMER_MINIMUM, nullptr);
        return true;
    }

    void postTask()
    {
        if (task_ && !queued_) {
            queued_ = true;
            PostMessageW(runWindow_, taskMessage, 0, 0);
        }
    }

    void runTask()
    {
        if (!task_)
            return;
        std::function<void()> task = std::move(task_);
        task_ = nullptr;
        ++running_;
        task();
        --running_;
        // Back to the loop that ran it, which takes the next one.
        postTask();
    }

    // Posts a message as the system posts input, and lets the program's loop take it.
    void deliver(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
    {
        PostMessageW(target, message, wParam, lParam);
        settle();
    }

    // Runs the program's loop on what is in the queue, until nothing is left but timers: the
    // messages just posted, and all they post in turn (a key's WM_CHAR, a click's command).
    // A loop that opens meanwhile (the prompt's) finds this settle's timer once it has taken
    // what there was, and runs the run's tasks from then on.
    void settle()
    {
        settling_.push_back(true);
        escapes_.push_back(false);
        const UINT_PTR timer = settling_.size();
        SetTimer(runWindow_, timer, USER_TIMER_MINIMUM, nullptr);
        while (!vcl::Application->Terminated()) {
            dropSystemPointer();
            MSG head{};
            if (!PeekMessageW(&head, nullptr, 0, 0, PM_NOREMOVE) || head.message == WM_TIMER)
                break;
            if (head.hwnd == runWindow_ && head.message == taskMessage) {
                // Posted by a task that ran in a loop now over: the task it left runs once
                // this event is done.
                PeekMessageW(&head, runWindow_, taskMessage, taskMessage, PM_REMOVE);
                queued_ = false;
                continue;
            }
            if (isSystemPointer(head))
                continue;
            if (head.message == WM_PAINT) {
                // Taken by itself: the loop's GetMessage would take pointer input from the
                // system first, should some have come in since.
                if (PeekMessageW(&head, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
                    DispatchMessageW(&head);
                continue;
            }
            dispatchOne();
            if (!settling_[timer - 1]) {
                settling_[timer - 1] = true;
                SetTimer(runWindow_, timer, USER_TIMER_MINIMUM, nullptr);
            }
        }
        KillTimer(runWindow_, timer);
        settling_.pop_back();
        escapes_.pop_back();
    }

    // One message through the program's loop, as its loop takes it (the dialog manager's keys
    // included).
    static void dispatchOne()
    {
        bool taken = false;
        vcl::Application->platform()->runUntil([&taken] { return std::exchange(taken, true); });
    }

    // Pointer messages that came from the system (the X server's pointer) and not the run.
    static bool isSystemPointer(const MSG& head)
    {
        if (head.message < WM_MOUSEFIRST || head.message > WM_MOUSELAST)
            return false;
        MSG posted{};
        return !PeekMessageW(&posted, nullptr, WM_MOUSEFIRST, WM_MOUSELAST,
                             PM_NOREMOVE | PM_QS_POSTMESSAGE);
    }

    void dropSystemPointer()
    {
        MSG message{};
        while (
            PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_QS_INPUT)) {
        }
    }

    // The form whose client area is under `p`, the prompt over the question window.
    static HWND formUnder(POINT p)
    {
        for (HWND w : {window(Form2), window(Form1)}) {
            const RECT client = clientOnScreen(w);
            if (IsWindowVisible(w) && PtInRect(&client, p))
                return w;
        }
        return nullptr;
    }

    // The window of `top` that the system gives the pointer at `p`.
    static HWND childUnder(HWND top, POINT p)
    {
        HWND under = WindowFromPoint(p);
        if (under && (under == top || IsChild(top, under)))
            return under;
        return top;
    }

    // A visible window of the program's other than its forms and the application's (which has
    // no size): a message box, say.
    static HWND otherWindow()
    {
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM out) -> BOOL {
                if (!IsWindowVisible(w) || isForm(w) || w == vcl::win32::applicationWindow())
                    return TRUE;
                *reinterpret_cast<HWND*>(out) = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // What a press comes as: a double click, when it follows one of the same button on the
    // same window soon enough and near enough and the window's class takes them.
    UINT pressMessage(HWND target, const ButtonMessages& messages, POINT p, long time)
    {
        const bool takesDoubleClicks = (GetClassLongPtrW(target, GCL_STYLE) & CS_DBLCLKS) != 0;
        const bool isDouble =
            takesDoubleClicks && lastPress_.message == messages.down && lastPress_.window == target
            && time - lastPress_.time < static_cast<long>(GetDoubleClickTime())
            && std::abs(p.x - lastPress_.at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2
            && std::abs(p.y - lastPress_.at.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (isDouble) {
            lastPress_ = {};
            return messages.doubleClick;
        }
        lastPress_ = {messages.down, target, time, p};
        return messages.down;
    }

    bool down(int key) const { return (keys_[key] & 0x80) != 0; }

    void setKey(int key, bool pressed)
    {
        if (pressed)
            keys_[key] |= 0x80;
        else
            keys_[key] &= 0x7F;
    }

    // Runs `send` with the keyboard showing the modifiers held for a pointer event too.
    template <class Send>
    void withModifiers(Modifiers modifiers, const Send& send)
    {
        BYTE state[256];
        std::memcpy(state, keys_, sizeof state);
        const auto hold = [&state](int key) { state[key] |= 0x80; };
        if (modifiers & shiftModifier) {
            hold(VK_SHIFT);
            hold(VK_LSHIFT);
        }
        if (modifiers & controlModifier) {
            hold(VK_CONTROL);
            hold(VK_LCONTROL);
        }
        if (modifiers & altModifier) {
            hold(VK_MENU);
            hold(VK_LMENU);
        }
        SetKeyboardState(state);
        send();
        SetKeyboardState(keys_);
    }

    HWND runWindow_ = nullptr;
    std::function<void()> task_;
    bool queued_ = false;        // the task's message is in the queue
    int running_ = 0;            // tasks under way, one in another when a loop opens in an event
    std::vector<bool> settling_; // each settle under way: its timer still set
    std::vector<bool> escapes_;  // and whether it has left a keyboard menu mode with Esc
    long menuModesLeft_ = 0;

    BYTE keys_[256] = {};
    bool altAlone_ = false; // Alt is down, and no other key went down since

    struct Press {
        UINT message = 0;
        HWND window = nullptr;
        long time = 0;
        POINT at{};
    };
    Press lastPress_;

public:
};

LPTOP_LEVEL_EXCEPTION_FILTER filterBefore = nullptr;

void writeCrashNote()
{
    const char* note = crashNote();
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), note, static_cast<DWORD>(std::strlen(note)), &written,
              nullptr);
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* exception)
{
    writeCrashNote();
    // What handled it before (mingw's run-time, then the system) takes it from here.
    return filterBefore ? filterBefore(exception) : EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void onAbort(int)
{
    writeCrashNote();
    std::signal(SIGABRT, SIG_DFL);
}

void catchCrashes()
{
    filterBefore = SetUnhandledExceptionFilter(onCrash);
    std::signal(SIGABRT, onAbort);
}

} // namespace

// Under Wine, the run's windows are left out of window management: the test's display has no
// window manager, and Wine, hiding a window it hands to one, first waits two seconds for the
// manager to say it has it (WM_STATE), once for every prompt and every program. The setting is
// this program's own (AppDefaults), read as Wine's X11 driver starts, before any window.
void stayUnmanagedUnderWine()
{
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER,
                        L"Software\\Wine\\AppDefaults\\random_run.exe\\X11 Driver", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    static constexpr wchar_t no[] = L"N";
    RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof no);
    RegCloseKey(key);
}

int main(int argc, char* argv[])
{
    stayUnmanagedUnderWine();
    catchCrashes();
    Win32Port port;
    return random_run::run(argc, argv, port);
}
