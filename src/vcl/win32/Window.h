#pragma once

// The window that shows a control, for code that works with the Windows API directly (tests,
// say). A label is a STATIC control, a radio button and a button are BUTTON controls, a panel
// and a speed button are windows of the port's own classes, a form is a top-level window.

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

HWND window(const TControl* control);

// The control a window shows, or null for one that shows none.
TControl* control(HWND window);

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
