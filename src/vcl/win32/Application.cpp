// The application's side of the Win32 port: start-up, the message loop, and the message box.

#include "Peers.h"

#include "Form.h"

namespace vcl::win32 {

namespace {

// The application's window, hidden, whose title is the application's; the loops are the
// port's message loop.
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
        HWND owner = GetActiveWindow();
        MessageBoxW(owner, wide(message).c_str(), wide(title).c_str(),
                    MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
    }

    void setTitle(const String& title, bool) override
    {
        SetWindowTextW(window_, wide(title).c_str());
    }

    void finish() override
    {
        if (window_)
            DestroyWindow(window_);
        window_ = nullptr;
    }

private:
    HWND window_;
};

} // namespace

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
    HWND window = CreateWindowExW(0, applicationClass, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    // Without a display, Wine fails here and says nothing.
    if (!window)
        throw EStartupError("cannot create a window: " + lastError());
    return std::make_unique<win32::Platform>(window);
}

} // namespace vcl::port
