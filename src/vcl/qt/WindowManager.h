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

// Writes the window's ICCCM title, WM_NAME, as Xlib encodes it in the locale: STRING where
// Latin-1 holds the title, else COMPOUND_TEXT in charsets that Xlib knows for the locale
// («Вокринта» goes as ISO 8859-5 under C and POSIX, as CP1251 under a CP1251 locale). Qt
// hands Xlib the title as UTF-8 whatever the locale's encoding, so outside a UTF-8 locale its
// WM_NAME is mojibake; _NET_WM_NAME, which Qt writes as UTF-8, is right and left alone.
// Call it after Qt has written the title: once the native window exists, and on each change.
void writeLegacyTitle(QWidget& window);

} // namespace vcl::qt
