#pragma once

// The windows that show the controls, for code that works with the Windows API directly
// (tests, say). A radio button and a button are BUTTON controls, a panel is a window of the
// port's own class, a form is a top-level window. A label and a speed button have no window:
// their parent's draws them and hands them the pointer.

#include "Vcl.h"

namespace vcl::win32 {
// The character sets by other names: <windows.h> makes macros of theirs. Include this before it.
inline constexpr TFontCharset defaultCharset = TFontCharset::DEFAULT_CHARSET;
inline constexpr TFontCharset russianCharset = TFontCharset::RUSSIAN_CHARSET;
} // namespace vcl::win32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vcl::win32 {

// The control's own window; null for a label or a speed button.
HWND window(const TControl* control);

// The control a window shows, or null for one that shows none.
TControl* control(HWND window);

// Where the control lies in its parent's client area, in the screen's pixels: its window's
// rectangle, or where its parent draws it.
RECT bounds(const TControl* control);

// The font the control shows its text in.
HFONT font(const TControl* control);

// The control without a window of its own that the pointer at `at`, a point of the window's
// client area, reaches there (a speed button; labels let it through), or null.
TControl* controlAt(HWND window, POINT at);

// The application's window: of no size, it owns the forms and stands for the program on the
// taskbar, with the application's title.
HWND applicationWindow();

// The screen's pixels per inch, by which the port scales every laid-out coordinate, size and
// font height (96 is the layouts' own).
int screenDpi();

// Takes the next message of this thread's queue and handles it as the port's message loop
// does (the dialog manager first, for a form's windows); false on WM_QUIT. It waits for one
// when the queue is empty. For code that stands in for a running loop (tests).
bool dispatchOne();

// The face the port shows for a face a layout names: the same where the system has it with
// the Cyrillic character set, else the stand-in (see Fonts.cpp).
std::wstring faceFor(const String& name);

} // namespace vcl::win32
