#pragma once

// The program's identity as its build records it, in the resource :/VERSIONINFO: one
// "Key=Value" a line, UTF-8, with blank lines and lines starting with '#' left out.
//
//     ProductName=Vokrinta
//     InternalName=vokrinta
//     ProductVersion=1.0.0
//     FileDescription=A one-question joke quiz
//     AppId=io.github.vokrinta.Vokrinta
//
// InternalName is the command's name, AppId the program's id on the desktop (its desktop
// entry, its window class, its Wayland app id). Every key shown is required, and no other is
// allowed.

#include <QByteArray>
#include <QString>

#include <optional>

namespace vcl {

struct TVersionInfo {
    QString productName;
    QString internalName;
    QString productVersion;
    QString fileDescription;
    QString appId;
};

// Reads the text of a VERSIONINFO resource; `resource` names it in errors. Throws
// EStartupError naming the resource and the line.
TVersionInfo parseVersionInfo(const QByteArray& text, const QString& resource);

// The program's own :/VERSIONINFO, or nothing when the program carries none.
std::optional<TVersionInfo> programVersionInfo();

} // namespace vcl
