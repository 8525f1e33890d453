// The suite's driver on the Win32 port, under Wine on an Xvfb display of its own
// (tests/win32_display.sh). Input goes in as the system hands a user's input on: the pointer's
// and the keys' messages posted to the window they would go to, and taken by the port's own
// loop (vcl::win32::dispatchOne, with the dialog manager), with all they bring about, before
// the driver returns. What the screen shows is read from the windows that show the controls
// (vcl::win32::window, Window.h), in the screen's pixels and converted to the layout's.
//
// The pointer: the system cursor moves with it (SetCursorPos), and its messages go to the
// window that holds it (SetCapture), else to the window under it as the system picks it
// (WindowFromPoint). A label or a speed button has no window: the pointer over one goes to its
// parent's window, which hit-tests the controls it draws and holds the pointer for a pressed
// speed button. A disabled
// window hears of it only with WM_SETCURSOR and HTERROR, as from the system; a press on a
// window not yet active asks it with WM_MOUSEACTIVATE first. Only client areas take the
// pointer. Keys go to the focus in the active window, or to that window itself.
//
// Wine has no way to give a touch screen's input, so tap() says so.

#include "Driver.h"
#include "Window.h"

// After the forms layer's headers, which <windows.h> must follow (see Window.h).
#include "../Win32Windows.h"

#include <doctest/doctest.h>

#include <cwchar>
#include <map>
#include <string>

namespace conformance {
namespace {

using vcl::win32::window;
using win32_test::clientOnScreen;
using win32_test::windowText;

int toScreen(int layout)
{
    return MulDiv(layout, vcl::win32::screenDpi(), 96);
}

int toLayout(int device)
{
    return MulDiv(device, 96, vcl::win32::screenDpi());
}

bool ours(HWND w)
{
    return w && GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId();
}

// The message box shown now: a dialog of the system's class.
HWND shownMessageBox()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(w, name, 16);
            if (std::wcscmp(name, L"#32770") != 0 || !IsWindowVisible(w))
                return TRUE;
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Pointer messages that came from the system (the move SetCursorPos makes, or the X server's
// pointer) and not from the driver: the driver's are the pointer's only ones.
bool isSystemPointer(const MSG& head)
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
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_QS_INPUT)) {
    }
}

// Runs the port's loop on what is in the queue, until nothing is left but timers (or the quit,
// which is the running loop's): the messages just posted, and all they post in turn (a key's
// WM_CHAR, a click's command). A loop that opens meanwhile (ShowModal's, a message box's)
// takes them from there, and runs the steps of inLoop once it has nothing else to do.
void settle()
{
    for (;;) {
        dropSystemPointer();
        MSG head{};
        if (!PeekMessageW(&head, nullptr, 0, 0, PM_NOREMOVE) || head.message == WM_TIMER
            || head.message == WM_QUIT)
            return;
        if (isSystemPointer(head))
            continue;
        if (head.message == WM_PAINT) {
            // Taken by itself: the loop's GetMessage would take the system's pointer input
            // first, should some have come in since.
            if (PeekMessageW(&head, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
                DispatchMessageW(&head);
            continue;
        }
        vcl::win32::dispatchOne();
    }
}

// The topmost of the program's shown windows whose client area holds `p`.
HWND windowUnder(POINT p)
{
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!ours(w) || !IsWindowVisible(w))
            continue;
        const RECT client = clientOnScreen(w);
        if (PtInRect(&client, p))
            return w;
    }
    return nullptr;
}

// The window of `top` that the system gives the pointer at `p`.
HWND childUnder(HWND top, POINT p)
{
    HWND under = WindowFromPoint(p);
    if (under && (under == top || IsChild(top, under)))
        return under;
    return top;
}

std::map<UINT_PTR, std::function<void()>>& steps()
{
    static std::map<UINT_PTR, std::function<void()>> pending;
    return pending;
}

void CALLBACK runStep(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    const auto found = steps().find(id);
    if (found == steps().end())
        return;
    const std::function<void()> step = std::move(found->second);
    steps().erase(found);
    step();
}

void setKeys(std::initializer_list<int> keys, bool down)
{
    BYTE state[256];
    GetKeyboardState(state);
    for (const int key : keys)
        state[key] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

class Win32Driver final : public Driver {
public:
    const char* name() const override { return "Win32 under Wine"; }
    double scale() const override { return vcl::win32::screenDpi() / 96.0; }

    bool onScreen(const vcl::TForm& form) override
    {
        HWND w = window(&form);
        // Long enough for any window to come up; the case fails if it never does.
        for (int turn = 0; turn < 500; ++turn) {
            settle();
            if (IsWindowVisible(w) && GetActiveWindow() == w)
                return true;
            MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT & ~QS_TIMER,
                                        MWMO_INPUTAVAILABLE);
        }
        return false;
    }

    void move(vcl::TForm& form, Point at) override { pointer(form, at, WM_MOUSEMOVE); }
    void press(vcl::TForm& form, Point at) override { pointer(form, at, WM_LBUTTONDOWN); }
    void release(vcl::TForm& form, Point at) override { pointer(form, at, WM_LBUTTONUP); }

    bool tap(vcl::TForm&, Point) override { return false; }

    void key(Key key) override
    {
        HWND active = GetActiveWindow();
        if (!active)
            return;
        HWND focus = GetFocus();
        HWND target = focus && (focus == active || IsChild(active, focus)) ? focus : active;

        UINT code = 0;
        bool extended = false;
        bool shift = false;
        bool alt = false;
        switch (key) {
        case Key::Tab:
            code = VK_TAB;
            break;
        case Key::ShiftTab:
            code = VK_TAB;
            shift = true;
            break;
        case Key::Up:
            code = VK_UP;
            extended = true;
            break;
        case Key::Down:
            code = VK_DOWN;
            extended = true;
            break;
        case Key::Left:
            code = VK_LEFT;
            extended = true;
            break;
        case Key::Right:
            code = VK_RIGHT;
            extended = true;
            break;
        case Key::Enter:
            code = VK_RETURN;
            break;
        case Key::KeypadEnter:
            code = VK_RETURN;
            extended = true;
            break;
        case Key::Escape:
            code = VK_ESCAPE;
            break;
        case Key::Space:
            code = VK_SPACE;
            break;
        case Key::F4:
            code = VK_F4;
            break;
        case Key::AltF4:
            code = VK_F4;
            alt = true;
            break;
        }
        // Held while the key goes down and up; Alt makes it a system key.
        if (shift)
            setKeys({VK_SHIFT, VK_LSHIFT}, true);
        if (alt)
            setKeys({VK_MENU, VK_LMENU}, true);
        const UINT scan = MapVirtualKeyW(code, MAPVK_VK_TO_VSC);
        LPARAM lParam = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
        if (extended)
            lParam |= LPARAM{1} << 24;
        if (alt)
            lParam |= LPARAM{1} << 29;
        setKeys({static_cast<int>(code)}, true);
        PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, code, lParam);
        settle();
        setKeys({static_cast<int>(code)}, false);
        // The window may be gone with the key (Alt+F4).
        if (IsWindow(target)) {
            PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, code, lParam | (LPARAM{3} << 30));
            settle();
        }
        if (shift)
            setKeys({VK_SHIFT, VK_LSHIFT}, false);
        if (alt)
            setKeys({VK_MENU, VK_LMENU}, false);
    }

    // The close box sends the system's close command, as the system menu and Alt+F4 do.
    void closeBox(vcl::TForm& form) override
    {
        HWND w = window(&form);
        if (!IsWindowEnabled(w)) {
            SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w),
                         MAKELPARAM(HTERROR, WM_LBUTTONDOWN));
            return;
        }
        PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        settle();
    }

    void inLoop(std::function<void()> step) override
    {
        const UINT_PTR id = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, runStep);
        steps()[id] = std::move(step);
    }

    Rect place(const vcl::TControl& control) override
    {
        RECT r{};
        if (!control.Parent()) {
            GetClientRect(window(&control), &r);
            return {0, 0, toLayout(r.right), toLayout(r.bottom)};
        }
        r = vcl::win32::bounds(&control);
        return {toLayout(r.left), toLayout(r.top), toLayout(r.right - r.left),
                toLayout(r.bottom - r.top)};
    }

    vcl::TControl* focus() override { return vcl::win32::control(GetFocus()); }

    bool shown(const vcl::TForm& form) override { return IsWindowVisible(window(&form)); }

    bool active(const vcl::TForm& form) override { return GetActiveWindow() == window(&form); }

    bool takesInput(const vcl::TForm& form) override
    {
        HWND w = window(&form);
        return IsWindowVisible(w) && IsWindowEnabled(w);
    }

    // Read from the control's window, or from its parent's where that draws it.
    bool ink(const vcl::TControl& control, Rect area) override
    {
        HWND w = window(&control);
        POINT origin{0, 0};
        if (!w) {
            w = window(control.Parent());
            const RECT at = vcl::win32::bounds(&control);
            origin = {at.left, at.top};
        }
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        HDC dc = GetDC(w);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        bool found = false;
        const int right = origin.x + toScreen(area.left + area.width);
        const int bottom = origin.y + toScreen(area.top + area.height);
        for (int y = origin.y + toScreen(area.top); y < bottom && !found; ++y) {
            for (int x = origin.x + toScreen(area.left); x < right && !found; ++x) {
                const COLORREF pixel = GetPixel(dc, x, y);
                found = pixel != face && pixel != CLR_INVALID;
            }
        }
        ReleaseDC(w, dc);
        return found;
    }

    std::optional<Message> messageBox() override
    {
        // The message is the box's static control of id 0xFFFF.
        if (HWND box = shownMessageBox())
            return Message{windowText(box), windowText(GetDlgItem(box, 0xFFFF))};
        return std::nullopt;
    }

    void dismissMessageBox() override
    {
        if (HWND box = shownMessageBox())
            PostMessageW(box, WM_COMMAND, IDOK, 0);
    }

private:
    void pointer(vcl::TForm& form, Point at, UINT message)
    {
        POINT p{toScreen(at.x), toScreen(at.y)};
        ClientToScreen(window(&form), &p);
        SetCursorPos(p.x, p.y);
        if (message == WM_LBUTTONDOWN)
            held_ = true;
        else if (message == WM_LBUTTONUP)
            held_ = false;
        setKeys({VK_LBUTTON}, held_);

        HWND target = GetCapture();
        if (!target) {
            HWND top = windowUnder(p);
            if (!top)
                return;
            if (!IsWindowEnabled(top)) {
                // A disabled window hears of the pointer only so that it can say no.
                SendMessageW(top, WM_SETCURSOR, reinterpret_cast<WPARAM>(top),
                             MAKELPARAM(HTERROR, message));
                settle();
                return;
            }
            target = childUnder(top, p);
            if (message == WM_LBUTTONDOWN && GetForegroundWindow() != top) {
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
        POINT local = p;
        ScreenToClient(target, &local);
        PostMessageW(target, message, held_ ? MK_LBUTTON : 0, MAKELPARAM(local.x, local.y));
        settle();
    }

    bool held_ = false;
};

// Under Wine, the suite's windows are left out of window management: the test's display has
// no window manager, and Wine, hiding a window it hands to one, first waits two seconds for the
// manager to say it has it, once for every modal showing. The setting is this program's own
// (AppDefaults), read as Wine's X11 driver starts, before any window: so before main.
struct Unmanaged {
    Unmanaged()
    {
        if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
            return;
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER,
                            L"Software\\Wine\\AppDefaults\\conformance.exe\\X11 Driver", 0, nullptr,
                            0, KEY_SET_VALUE, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return;
        static constexpr wchar_t no[] = L"N";
        RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof no);
        RegCloseKey(key);
    }
} const unmanaged;

} // namespace

Driver& driver()
{
    static Win32Driver win32;
    return win32;
}

} // namespace conformance

// The run at 144 pixels per inch is worth its name only on such a screen
// (tests/win32_display.sh gives --expect-dpi=N).
TEST_CASE("the screen has the pixels per inch the run asked for")
{
    const std::wstring command = GetCommandLineW();
    const std::size_t asked = command.find(L"--expect-dpi=");
    CHECK(vcl::win32::screenDpi()
          == (asked == std::wstring::npos
                  ? 96
                  : std::wcstol(command.c_str() + asked + 13, nullptr, 10)));
}
