#pragma once

// The program's identity as its build records it, in the resource VERSIONINFO: one
// "Key=Value" a line, UTF-8, with blank lines and lines starting with '#' left out.
//
//     ProductName=Vokrinta
//     InternalName=vokrinta
//     ProductVersion=1.0.0
//     FileDescription=A one-question joke quiz
//     AppId=io.github.vokrinta.vokrinta
//
// InternalName is the command's name, AppId the program's id on the desktop (its desktop
// entry, its window class, its Wayland app id). Every key shown is required, and no other is
// allowed.

#include "Types.h"

#include <optional>
#include <stdexcept>
#include <string_view>

namespace vcl {

// Start-up could not go on: no display, a broken resource, a missing embedded font.
class EStartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TVersionInfo {
    String productName;
    String internalName;
    String productVersion;
    String fileDescription;
    String appId;
};

// Reads the text of a VERSIONINFO resource; `resource` names it in errors. Throws
// EStartupError naming the resource and the line.
TVersionInfo parseVersionInfo(std::string_view text, const String& resource);

// The program's own VERSIONINFO, or nothing when the program carries none (defined by the
// port, which knows where resources are).
std::optional<TVersionInfo> programVersionInfo();

} // namespace vcl
