// The application's side of the Win32 port: start-up, the message loop, and the message box.

#include "Peers.h"

#include "Application.h"
#include "Form.h"

#include <utility>
#include <vector>

namespace vcl::win32 {

namespace {

HWND theApplicationWindow = nullptr;

// The application's window, whose title is the application's; the loops are the port's
// message loop.
class Platform : public port::Platform {
public:
    explicit Platform(HWND window) : window_(window) {}

    bool runUntil(const std::function<bool()>& done) override { return runLoop(done); }

    // The loop looks at its condition after each message.
    void wake() override { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); }

    // Ends every running message loop, the modal ones included.
    void quit() override { PostQuitMessage(0); }

    TForm* activeForm() const override { return dynamic_cast<TForm*>(control(GetActiveWindow())); }

    void showMessage(const String& title, const String& message) override
    {
        // A speed button held down would keep the pointer from the message box.
        if (GetCapture())
            ReleaseCapture();
        HWND active = GetActiveWindow();
        HWND owner = active ? active : window_;
        MessageBoxW(owner, wide(message).c_str(), wide(title).c_str(),
                    MB_OK | MB_ICONERROR | (active ? 0 : MB_TASKMODAL));
    }

    void setTitle(const String& title, bool) override
    {
        SetWindowTextW(window_, wide(title).c_str());
    }

    void finish() override
    {
        theApplicationWindow = nullptr;
        if (window_)
            DestroyWindow(window_);
        window_ = nullptr;
        finishAccessibility();
    }

private:
    HWND window_;
};

} // namespace

HWND applicationWindow()
{
    return theApplicationWindow;
}

namespace {

// The forms (and message boxes) that the application's minimizing hid, bottom first.
std::vector<HWND> hiddenWithApplication;

// From the application's window coming back from minimized until the messages of that are
// handled: the system activates the window then, taking the activation from the form that came
// back with it. restoredMessage, posted, ends it.
bool minimized = false;
bool restoring = false;
constexpr UINT restoredMessage = WM_APP + 0x101;

// Whether the application's window owns `w`, itself or through its owners. (GA_ROOTOWNER
// follows only the owners of popups.)
bool ownedByApplication(HWND w)
{
    for (HWND owner = GetWindow(w, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
        if (owner == theApplicationWindow)
            return true;
    }
    return false;
}

void hideWithApplication()
{
    std::vector<HWND> shown;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            if (IsWindowVisible(w) && ownedByApplication(w))
                reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&shown));
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        hiddenWithApplication.push_back(*it);
        ShowWindow(*it, SW_HIDE);
    }
}

// The application's window passes the activation on to the topmost form that takes input
// (the modal one, while there is one).
void activateForm()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            if (!IsWindowVisible(w) || !IsWindowEnabled(w) || !ownedByApplication(w))
                return TRUE;
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found)
        SetActiveWindow(found);
}

void showWithApplication(HWND application)
{
    if (IsIconic(application))
        return;
    const std::vector<HWND> hidden = std::exchange(hiddenWithApplication, {});
    for (HWND w : hidden) {
        if (IsWindow(w))
            ShowWindow(w, SW_SHOWNA);
    }
    if (GetActiveWindow() == application)
        activateForm();
}

} // namespace

// Minimized, the application takes the forms with it, as they were (the system would hide
// only the windows it owns itself, and Wine not even those); restored, it brings them back.
void minimizeApplication()
{
    if (!theApplicationWindow || IsIconic(theApplicationWindow))
        return;
    // Minimized first: the forms' going then hands the activation to a minimized window,
    // which does not bring them back.
    ShowWindow(theApplicationWindow, SW_MINIMIZE);
    hideWithApplication();
}

// The taskbar's entry: it minimizes and restores the program, passes the activation on, and a
// close from the taskbar closes the main form.
LRESULT CALLBACK applicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            minimizeApplication();
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_RESTORE) {
            const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
            showWithApplication(window);
            return result;
        }
        break;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            minimized = true;
        } else {
            if (std::exchange(minimized, false)) {
                restoring = true;
                PostMessageW(window, restoredMessage, 0, 0);
            }
            showWithApplication(window);
        }
        return 0;
    case restoredMessage:
        restoring = false;
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(window)) {
            // Windows' taskbar minimizes the program in front when its button is clicked;
            // Wine's sends the minimize only to the foreground window itself, and otherwise
            // activates the button's window: here, taken from a form of ours still shown.
            HWND from = reinterpret_cast<HWND>(lParam);
            if (!restoring && from && IsWindowVisible(from) && ownedByApplication(from)) {
                PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                return 0;
            }
            showWithApplication(window);
            activateForm();
        }
        return 0;
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
        // The screen's size, or the work area (a taskbar moved or resized): the shown forms
        // are kept inside it. Sent to every top-level window, so taken here alone; the process
        // is not per-monitor aware, so no WM_DPICHANGED comes.
        if (message == WM_DISPLAYCHANGE || wParam == SPI_SETWORKAREA) {
            try {
                port::areaChanged();
            } catch (...) {
                handleException();
            }
        }
        break;
    case WM_CLOSE:
        if (Application && Application->MainForm()) {
            try {
                port::closeRequested(*Application->MainForm());
            } catch (...) {
                handleException();
            }
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

// The text of --help or --version in a message box, since a program started from Explorer has
// no console; and on the console it was started from, or where its output goes, if anywhere.
void showCommandLineText(const String& title, const String& text)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((!out || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
    if (out && out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        const std::wstring line = wide(text);
        if (!WriteConsoleW(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
            WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    MessageBoxW(nullptr, wide(text).c_str(), wide(title).c_str(),
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

} // namespace

} // namespace vcl::win32

namespace vcl::port {

// Windows' convention, not the command line's: a program started from Explorer is given a
// dropped file or "Open with"'s path, which it must take without a word, and has no console
// to show --help on.
const CommandLine& commandLine()
{
    static const CommandLine convention{true, true, win32::showCommandLineText};
    return convention;
}

// The system has no options of its own on the command line.
const std::vector<Option>& platformOptions()
{
    static const std::vector<Option> none;
    return none;
}

std::unique_ptr<Platform> start(int& argc, char** argv, const TVersionInfo&, bool)
{
    using namespace win32;
    checkArguments(argc, argv);
    // DPI awareness, the window classes and the fonts.
    ensureSystem();
    // The application's window: unowned, so it has the program's taskbar entry, and of no
    // size, so that nothing of it shows. It has a system menu and a minimize box for the
    // taskbar's menu, and no caption, which would give it a frame on an X11 desktop under Wine.
    HWND window = CreateWindowExW(0, applicationClass, L"", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                  0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
    // Without a display, Wine fails here and says nothing.
    if (!window)
        throw EStartupError("cannot create a window: " + lastError());
    theApplicationWindow = window;
    return std::make_unique<win32::Platform>(window);
}

} // namespace vcl::port
