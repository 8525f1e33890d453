#pragma once

// What the Win32 port's files share: the peer of a control (its window and what the port keeps
// beside it), text conversion, screen scaling, fonts and the window classes.

#include "Window.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vcl {

namespace win32 {

// UTF-8 (the layer's text) to UTF-16 (the W functions') and back.
std::wstring wide(const String& text);
String narrow(const std::wstring& text);

// Laid-out pixels (96 per inch) to the screen's and back.
int scaled(int layout);
int unscaled(int device);

// The system, once per process: DPI awareness, the window classes, the fonts.
void ensureSystem();

// The window classes of the port's own windows.
inline constexpr wchar_t applicationClass[] = L"VclApplication";
inline constexpr wchar_t formClass[] = L"VclForm";
inline constexpr wchar_t panelClass[] = L"VclPanel";
inline constexpr wchar_t speedButtonClass[] = L"VclSpeedButton";

// A font as a layout gives it, a part at a time; a part not set is the parent's.
struct FontParts {
    std::optional<String> name;
    std::optional<int> height; // negative: the character height in laid-out pixels
    std::optional<TFontStyles> style;
    std::optional<TFontCharset> charset;
    std::optional<TColor> color;
};

// A font with every part given.
struct Font {
    String name = "MS Sans Serif";
    int height = -11;
    TFontStyles style;
    TFontCharset charset = defaultCharset;
    TColor color = TColor::clWindowText;

    friend bool operator==(const Font&, const Font&) = default;
};

// The GDI font for it at the screen's scale; made once and kept for the run.
HFONT fontHandle(const Font& font);
COLORREF systemColor(TColor color);

// The brush of the face colour, for windows and controls painted on it.
HBRUSH faceBrush();

// The shared handling of a window that holds controls (a form, a panel): notifications and
// colours of its children. Returns true with `result` set when it took the message.
bool containerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Makes a child window of `parent` for `control`, visible (as a control is until told
// otherwise), at no place until the control is placed; throws EStartupError when it cannot.
HWND createChild(TControl& control, TWinControl& parent, const wchar_t* windowClass, DWORD style,
                 DWORD exStyle = 0);

// Ends a speed button's press, as a hidden window holds the pointer no longer; endPresses
// ends those of a control and of every control below it.
void endPress(TControl::Peer& peer);
void endPresses(TControl& control);

// The windows of the controls, by which a window's messages find their control.
void registerWindow(HWND window, TControl& control);
void unregisterWindow(HWND window);

// The system's message for the last error, on one line.
String lastError();

// A form's frame placed at its laid-out place, around its laid-out client area.
void placeForm(TControl::Peer& peer);
// Makes `owner` (or none) own the form: an owned form stays above its owner and has no taskbar
// entry of its own.
void setOwner(TForm& form, HWND owner);
// Hides a form that is not shown modally (a modal one ends its showing with Close).
void hideForm(TForm& form);
// Gives the focus to the first tab stop of the form whose window is `form`, in tab order, or
// to the form itself when it has none.
void focusFirst(HWND form);

// Runs the message loop until `done` says so, or until WM_QUIT (which an inner loop posts
// again for the loop outside it); returns false on WM_QUIT.
bool runLoop(const std::function<bool()>& done);
bool dispatchOne();

// Every form there is, for the modal showing that disables the others.
std::vector<TForm*>& allForms();

// The window procedures of the port's classes.
LRESULT CALLBACK applicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK speedButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The embedded fonts (RCDATA resources named FONT_*), made available to this process.
// Throws EStartupError when one cannot be.
bool registerEmbeddedFonts();

} // namespace win32

struct TControl::Peer {
    enum class Kind { Form, Label, RadioButton, Button, Panel, SpeedButton };

    Peer(Kind kind, TControl& control) : kind(kind), control(control) {}
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    const Kind kind;
    TControl& control;
    HWND window = nullptr;

    // The place and size as laid out (96 pixels per inch); the window has them scaled. A form's
    // Left and Top are its frame's, its Width and Height its client area's.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    String caption;

    win32::FontParts ownFont;
    win32::Font font; // resolved over the parents'
    HFONT fontHandle = nullptr;

    // A label's size in the screen's pixels when it sizes itself (its text's), so that scaling
    // loses nothing.
    std::optional<SIZE> deviceSize;

    // A speed button: pressed (with the pointer held), and the pointer over it.
    bool pressed = false;
    bool over = false;

    // A form: its first showing has placed it; the control that had the focus when it was
    // last active; its face colour.
    bool placed = false;
    bool owned = false;
    HWND lastFocus = nullptr;
    TColor color = TColor::clBtnFace;
};

namespace win32 {

// The control's own font as it stands with its parents', applied to its window and to those
// of the controls below it that take theirs.
void applyFont(TControl& control);

// The radio buttons of `parent`: only the checked one is a tab stop.
void updateRadioGroup(TWinControl& parent);

} // namespace win32

} // namespace vcl
