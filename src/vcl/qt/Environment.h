#pragma once

namespace vcl::qt {

// Keeps Qt and the libraries under it from leaving anything behind, before Qt starts: the
// program creates no file or directory and starts no process.
//
// - With no session bus given, libdbus would start one of its own (dbus-launch), which
//   outlives the program: it is told to use the bus of the user's session if there is one
//   ($XDG_RUNTIME_DIR/bus), and none otherwise.
// - With no usable XDG_RUNTIME_DIR, Qt makes <temp>/runtime-<user> as soon as it starts (the
//   choice of a platform theme looks there for Flatpak's flatpak-info): the variable is
//   pointed at an existing private directory of the user's instead (/run/user/<uid>, the
//   home directory, or Qt's <temp>/runtime-<user> from an earlier run), when there is one.
//   With none, Qt gets no runtime directory: TMPDIR is pointed at /dev/null, under which
//   nothing can be made, so Qt's own fallback fails. A program under Flatpak always has its
//   runtime directory, so the answer Qt then gets, not Flatpak, is the right one.
//
// Returns true when Qt is left with no runtime directory: what Qt then says of it
// (isRuntimeDirectoryMessage) is not for the user, who asked for nothing that needs one.
bool keepToExistingPlaces();

// A message of Qt's about its runtime directory ("QStandardPaths: ...").
bool isRuntimeDirectoryMessage(const char* utf8);

} // namespace vcl::qt
