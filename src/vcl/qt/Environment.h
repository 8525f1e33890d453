#pragma once

namespace vcl::qt {

// Keeps Qt and the libraries under it from leaving anything behind, before Qt starts: the
// program creates no file or directory and starts no process.
//
// - With no session bus given, libdbus would start one of its own (dbus-launch), which
//   outlives the program: it is told to use the bus of the user's session if there is one
//   ($XDG_RUNTIME_DIR/bus), and none otherwise.
// - With no usable XDG_RUNTIME_DIR, Qt makes <temp>/runtime-<user> as soon as it starts:
//   the variable is pointed at an existing private directory of the user's instead
//   (/run/user/<uid>, the home directory, or Qt's <temp>/runtime-<user> from an earlier
//   run), when there is one.
void keepToExistingPlaces();

} // namespace vcl::qt
