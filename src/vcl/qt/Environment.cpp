#include "Environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>

namespace vcl::qt {

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A directory that Qt takes for a runtime directory: the user's own, and only the user's.
bool isPrivateDirectory(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

bool isOwnSocket(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

// `path` as a D-Bus address value: bytes other than the optionally escaped ones as %XX.
std::string addressValue(const std::string& path)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string value;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')
                           || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '/' || c == '.'
                           || c == '\\' || c == '*';
        if (plain) {
            value += c;
        } else {
            value += '%';
            value += hex[byte >> 4];
            value += hex[byte & 0xF];
        }
    }
    return value;
}

// The user's name, as Qt names its fallback runtime directory.
std::string userName()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_name ? entry->pw_name : std::to_string(::geteuid());
}

} // namespace

bool keepToExistingPlaces()
{
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    const bool runtimeUsable = isPrivateDirectory(runtime);

    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        // What libdbus itself looks for before it would start a bus; with none, an address
        // of no known kind, so that it connects nowhere.
        const std::string bus = runtime + "/bus";
        const std::string address =
            runtimeUsable && isOwnSocket(bus) ? "unix:path=" + addressValue(bus) : "disabled:";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }

    if (!runtimeUsable) {
        const std::string temp = variable("TMPDIR").empty() ? "/tmp" : variable("TMPDIR");
        // Qt's own fallback last: naming it takes a look-up of the user's name.
        const std::string systemd = "/run/user/" + std::to_string(::getuid());
        const std::string home = variable("HOME");
        const std::string chosen = isPrivateDirectory(systemd) ? systemd
                                   : isPrivateDirectory(home)  ? home
                                                               : temp + "/runtime-" + userName();
        if (isPrivateDirectory(chosen)) {
            ::setenv("XDG_RUNTIME_DIR", chosen.c_str(), 1);
        } else {
            // Qt's fallback is then /dev/null/runtime-<user>, which mkdir() refuses (ENOTDIR),
            // for root too. The program writes no file, so it has no use for TMPDIR itself.
            ::setenv("TMPDIR", "/dev/null", 1);
            return true;
        }
    }
    return false;
}

bool isRuntimeDirectoryMessage(const char* utf8)
{
    static constexpr char prefix[] = "QStandardPaths: ";
    return utf8 && std::strncmp(utf8, prefix, sizeof prefix - 1) == 0;
}

} // namespace vcl::qt
