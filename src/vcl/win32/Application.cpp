// The application's side of the Win32 port: start-up, the message loop, and the message box.

#include "Peers.h"

#include "Application.h"
#include "Form.h"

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

// The taskbar's entry: it passes the activation on to the form that had it last (the modal
// one, while there is one), and a close from the taskbar closes the main form.
LRESULT CALLBACK applicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            HWND last = GetLastActivePopup(window);
            if (last != window && IsWindowVisible(last) && IsWindowEnabled(last))
                SetActiveWindow(last);
        }
        return 0;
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
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace vcl::win32

namespace vcl::port {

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
