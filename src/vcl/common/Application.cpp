// The application, the same on every port: start-up, the command line, the run, and what
// escapes a handler.

#include "Application.h"

#include "Form.h"
#include "Port.h"
#include "Resources.h"
#include "VersionInfo.h"
#include "Quoted.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace vcl {

TApplication* Application = nullptr;

void handleException() noexcept
{
    String message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception.";
    }
    try {
        if (Application)
            Application->ShowException(message);
        else
            std::fprintf(stderr, "%s\n", message.c_str());
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

std::optional<String> programResource(const String& name)
{
    return port::resource(name);
}

std::optional<TVersionInfo> programVersionInfo()
{
    const std::optional<String> text = programResource("VERSIONINFO");
    if (!text)
        return std::nullopt;
    return parseVersionInfo(*text, "VERSIONINFO");
}

// ---- the command line ----------------------------------------------------------------------

namespace {

// An option as the command line gives it: -name, --name, -name=value or --name=value (one
// dash or two, as the window system's options take them), or /name where the platform's
// options take a slash.
struct Argument {
    bool option = false;
    String name;
    bool hasValue = false;
};

Argument read(const String& text)
{
    const bool slash = port::commandLine().slashOptions && text.size() >= 2 && text[0] == '/';
    if (!slash && (text.size() < 2 || text[0] != '-' || text == "--"))
        return {false, text, false};
    const std::size_t start = !slash && text[1] == '-' ? 2 : 1;
    const std::size_t equals = text.find('=', start);
    return {true, text.substr(start, equals == String::npos ? String::npos : equals - start),
            equals != String::npos};
}

bool isHelp(const String& name)
{
    return name == "h" || name == "help" || name == "?";
}

bool isVersion(const String& name)
{
    return name == "v" || name == "version";
}

const port::Option* platformOption(const String& name)
{
    const auto& options = port::platformOptions();
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const port::Option& o) { return name == o.name; });
    return found == options.end() ? nullptr : &*found;
}

// The option's names as the help lists them: -x for a letter, --name for a word.
String listed(std::initializer_list<const char*> names, const char* valueName = nullptr)
{
    String text;
    for (const char* name : names) {
        if (!text.empty())
            text += ", ";
        text += String(std::char_traits<char>::length(name) == 1 ? "-" : "--") + name;
    }
    if (valueName)
        text += String(" <") + valueName + ">";
    return text;
}

// Shows the text of --help or --version as the platform does, and ends the process with
// status 0.
[[noreturn]] void showAndExit(const String& title, const String& text)
{
    if (const auto show = port::commandLine().show) {
        show(title, text);
    } else {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
    std::exit(EXIT_SUCCESS);
}

[[noreturn]] void showHelp(const String& title, const TVersionInfo& info)
{
    std::vector<std::pair<String, String>> rows{
        {listed({"h", "help", "?"}) + (port::commandLine().slashOptions ? ", /?" : ""),
         "Shows this help and exits."},
        {listed({"v", "version"}), "Shows the version and exits."},
    };
    for (const port::Option& option : port::platformOptions()) {
        if (option.description)
            rows.emplace_back(listed({option.name}, option.valueName), option.description);
    }
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    String text = "Usage: " + info.internalName + " [options]\n";
    if (!info.fileDescription.empty())
        text += info.fileDescription + "\n";
    text += "\nOptions:\n";
    for (const auto& [names, description] : rows)
        text += "  " + names + String(width - names.size(), ' ') + "  " + description + "\n";
    showAndExit(title, text);
}

[[noreturn]] void showVersion(const String& title, const TVersionInfo& info)
{
    showAndExit(title, info.internalName + " " + info.productVersion + "\n");
}

// Before the window system starts, so that it works with no display: answers --help or
// --version (on standard output, or as the platform shows them, under `title`) and ends the
// process with status 0. Options unknown here may be the window system's; they are judged
// once it has taken its share.
void answerHelpOrVersion(int argc, char** argv, const String& title, const TVersionInfo& info)
{
    for (int i = 1; i < argc; ++i) {
        const String text = argv[i] ? argv[i] : "";
        if (text == "--")
            return;
        const Argument argument = read(text);
        if (!argument.option)
            continue;
        if (isHelp(argument.name))
            showHelp(title, info);
        if (isVersion(argument.name))
            showVersion(title, info);
        // A value of the window system's options is not ours (-qwindowtitle --help).
        const port::Option* option = platformOption(argument.name);
        if (option && !argument.hasValue)
            ++i;
    }
}

String commandName(int argc, char** argv)
{
    String command = argc > 0 && argv[0] ? argv[0] : "";
    const auto slash = command.find_last_of("\\/");
    if (slash != String::npos)
        command.erase(0, slash + 1);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (command.size() > 4) {
        String suffix = command.substr(command.size() - 4);
        std::transform(suffix.begin(), suffix.end(), suffix.begin(), lower);
        if (suffix == ".exe")
            command.resize(command.size() - 4);
    }
    return command;
}

} // namespace

void port::checkArguments(int argc, char** argv)
{
    if (commandLine().passesOverOthers)
        return;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const String text = argv[i] ? argv[i] : "";
        if (options && text == "--") {
            options = false;
            continue;
        }
        const Argument argument = read(text);
        if (!options || !argument.option)
            throw EStartupError("unexpected argument " + quoted(text)
                                + " (--help lists the options)");
        if (!isHelp(argument.name) && !isVersion(argument.name))
            throw EStartupError("unknown option " + quoted(argument.name)
                                + " (--help lists the options)");
    }
}

// ---- the application -----------------------------------------------------------------------

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv)
{
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go first, newest first, while the window system can still take them down.
    while (!forms_.empty())
        forms_.pop_back();
    if (platform_)
        platform_->finish();
    platform_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    const std::optional<TVersionInfo> info = programVersionInfo();
    namedByVersionInfo_ = info.has_value();
    // A program that carries no VERSIONINFO goes by its command's name, with no version.
    const String command = commandName(argc_, argv_);
    const TVersionInfo identity = info.value_or(TVersionInfo{command, command, "", "", ""});
    // The title is the application's once it has one; until then, the program's name.
    answerHelpOrVersion(argc_, argv_, title_.empty() ? identity.productName : title_, identity);
    platform_ = port::start(argc_, argv_, identity, namedByVersionInfo_);
    if (!title_.empty())
        platform_->setTitle(title_, namedByVersionInfo_);
}

void TApplication::SetTitle(const String& value)
{
    title_ = value;
    if (platform_)
        platform_->setTitle(value, namedByVersionInfo_);
    for (const auto& form : forms_)
        form->formPeer().setTaskbarTitle(value);
}

void TApplication::adopt(std::unique_ptr<TForm> form)
{
    if (!mainForm_)
        mainForm_ = form.get();
    else
        form->formPeer().setOwner(&mainForm_->formPeer());
    form->formPeer().setTaskbarTitle(title_);
    forms_.push_back(std::move(form));
}

int TApplication::Run()
{
    if (!mainForm_ || terminated_)
        return EXIT_SUCCESS;
    mainForm_->Show();
    if (platform_)
        platform_->run([this] { return terminated_; });
    return EXIT_SUCCESS;
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Leaves every running event loop, the modal ones included.
    if (platform_)
        platform_->quit();
}

void TApplication::ShowException(const String& message)
{
    if (platform_) {
        const TNestedLoopScope loop;
        platform_->showMessage(title_, message);
    }
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace vcl
