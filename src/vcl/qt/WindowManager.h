#pragma once

#include <cstdint>
#include <vector>

class QWidget;

namespace vcl::qt {

// What the window manager lets the user do with a window, as the window asks for it: on X11,
// its Motif hints. Elsewhere these do nothing. Window managers take these as requests:
// openbox, for one, honours "no move" but keeps minimize whatever the hints say.

// Asks for a window that cannot be moved or minimized, as a window blocked by a modal one is
// inert; returns what to give restoreWindowFunctions to undo it.
std::vector<std::uint32_t> blockWindowFunctions(QWidget& window);
void restoreWindowFunctions(QWidget& window, const std::vector<std::uint32_t>& saved);

} // namespace vcl::qt
