// The application object on Windows: start-up, the message loop, and what escapes handlers.

#include "Port.h"

#include "Application.h"
#include "Form.h"
#include "VersionInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace vcl {

// A hidden top-level window whose title is the application's.
struct TApplication::Port {
    HWND window = nullptr;
};

namespace {

String commandName(int argc, char** argv)
{
    String command = argc > 0 && argv[0] ? argv[0] : "";
    const auto slash = command.find_last_of("\\/");
    if (slash != String::npos)
        command.erase(0, slash + 1);
    if (command.size() > 4 && _stricmp(command.c_str() + command.size() - 4, ".exe") == 0)
        command.resize(command.size() - 4);
    return command;
}

// The program knows --help and --version alone: either answers on standard output and ends
// the process; anything else stops start-up.
void answerCommandLine(int argc, char** argv, const TVersionInfo& info)
{
    for (int i = 1; i < argc; ++i) {
        const String argument = argv[i];
        if (argument == "--help" || argument == "-h" || argument == "-?") {
            std::printf("Usage: %s [options]\n%s\n\nOptions:\n"
                        "  -?, -h, --help  Shows this help and exits.\n"
                        "  -v, --version   Shows the version and exits.\n",
                        info.internalName.c_str(), info.fileDescription.c_str());
            std::fflush(stdout);
            std::exit(EXIT_SUCCESS);
        }
        if (argument == "--version" || argument == "-v") {
            std::printf("%s %s\n", info.internalName.c_str(), info.productVersion.c_str());
            std::fflush(stdout);
            std::exit(EXIT_SUCCESS);
        }
    }
    if (argc > 1) {
        const String argument = argv[1];
        if (argument.starts_with("-"))
            throw EStartupError("unknown option '"
                                + argument.substr(argument.find_first_not_of('-'))
                                + "' (--help lists the options)");
        throw EStartupError("unexpected argument '" + argument + "' (--help lists the options)");
    }
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv)
{
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go first, newest first, while their windows can still be taken down.
    while (!forms_.empty())
        forms_.pop_back();
    if (port_ && port_->window)
        DestroyWindow(port_->window);
    port_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    const std::optional<TVersionInfo> info = programVersionInfo();
    namedByVersionInfo_ = info.has_value();
    const String command = commandName(argc_, argv_);
    answerCommandLine(argc_, argv_, info.value_or(TVersionInfo{command, command, "", "", ""}));

    // DPI awareness, the window classes and the fonts.
    win32::ensureSystem();
    port_ = std::make_unique<Port>();
    port_->window =
        CreateWindowExW(0, win32::applicationClass, win32::wide(title_).c_str(), WS_OVERLAPPED, 0,
                        0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Without a display, Wine fails here and says nothing.
    if (!port_->window)
        throw EStartupError("cannot create a window: " + win32::lastError());
}

void TApplication::SetTitle(const String& value)
{
    title_ = value;
    if (port_ && port_->window)
        SetWindowTextW(port_->window, win32::wide(value).c_str());
}

void TApplication::adopt(std::unique_ptr<TForm> form)
{
    if (!mainForm_) {
        mainForm_ = form.get();
    } else {
        // Owned by the main form, a form stays above it and has no taskbar entry of its own.
        win32::setOwner(*form, mainForm_->peer().window);
    }
    forms_.push_back(std::move(form));
}

int TApplication::Run()
{
    if (!mainForm_ || terminated_)
        return EXIT_SUCCESS;
    mainForm_->Show();
    win32::runLoop([this] { return terminated_; });
    return EXIT_SUCCESS;
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Ends every running message loop, the modal ones included.
    PostQuitMessage(0);
}

void TApplication::ShowException(const String& message)
{
    // A speed button held down would keep the pointer from the message box.
    if (GetCapture())
        ReleaseCapture();
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, win32::wide(message).c_str(), win32::wide(title_).c_str(),
                MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
}

} // namespace vcl
