#pragma once

// What the Win32 port's files share: the peers of the controls (a window each, and what the
// port keeps beside it), text conversion, screen scaling, fonts and the window classes.

#include "Window.h"

#include "Port.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vcl::win32 {

using port::Kind;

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

// A font with every part given: the control's, its parents' where it has none, and the
// system's where nobody gave one.
struct Font {
    String name;
    int height = -11;
    TFontStyles style;
    TFontCharset charset = defaultCharset;
    TColor color = TColor::clWindowText;

    friend bool operator==(const Font&, const Font&) = default;
};
Font completed(const TFontParts& parts);

// The GDI font for it at the screen's scale; made once and kept for the run.
HFONT fontHandle(const Font& font);
COLORREF systemColor(TColor color);

// The brush of the face colour, for windows and controls painted on it.
HBRUSH faceBrush();

class GraphicPeer;
class Accessible;

// What the port keeps of a control beside its window.
class WindowHolder {
public:
    WindowHolder(Kind kind, TControl& control) : kind(kind), control(control) {}
    virtual ~WindowHolder();
    WindowHolder(const WindowHolder&) = delete;
    WindowHolder& operator=(const WindowHolder&) = delete;

    const Kind kind;
    TControl& control;
    // Made once its form's window is: when the form is first shown or first needs one, so that
    // a form that is never shown costs no window, and the controls' windows are made where they
    // lie, as they are, in their tab order, rather than made and then moved one by one.
    HWND window = nullptr;

    Font font;
    HFONT fontHandle = nullptr;
    String caption;

    // A control's state as it was last told, for the window it will have: its place in
    // laid-out pixels, shown, enabled, a tab stop (a button is one until told otherwise),
    // checked.
    RECT place{};
    bool shown = true;
    bool enabled = true;
    bool tabStop = kind == Kind::Button;
    bool checked = false;

    // A form or a panel: the controls it draws itself, in the order they were made (a later
    // one lies above an earlier one); the one whose press it holds the pointer for; the ids
    // of those whose move assistive technology is yet to be told of.
    std::vector<GraphicPeer*> graphics;
    GraphicPeer* held = nullptr;
    std::vector<LONG> moved;
    // What it tells assistive technology, once asked.
    Accessible* accessible = nullptr;

    // A form: owned by another form; disabled for another's modal showing; the control that
    // had the focus when it was last active.
    bool owned = false;
    bool inert = false;
    HWND lastFocus = nullptr;
};

// The holder of a window of ours, or null.
WindowHolder* holder(HWND window);

// Makes the windows of the control's form, and of the controls in it, if they are not made
// yet (see Form.cpp); nothing for a control in no form.
void makeWindows(const TControl& control);
// Makes the window of a control that has one (a radio button, a button, a panel) in `parent`,
// from its state as it was last told: `group` starts a group for the arrow keys. Throws
// EStartupError when it cannot.
void makeControlWindow(WindowHolder& peer, HWND parent, bool group);

// The peer of a control of one kind, as its window.
template <class Base>
class WindowPeer : public Base, public WindowHolder {
public:
    using WindowHolder::WindowHolder;

    void setName(const String&) override {}
    void setBounds(int left, int top, int width, int height) override;
    void setText(const String& text) override;
    void setFont(const TFontParts& own, const TFontParts& resolved) override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    void setTabStop(bool tabStop) override;
    void setChecked(bool checked) override;
    void setBevel(TPanelBevel bevel) override;
};

// The peer of a control without a window of its own (a label, a speed button): its parent's
// window draws it, hit-tests it and hands it the pointer. It never has the focus.
class GraphicPeer final : public port::Peer {
public:
    GraphicPeer(Kind kind, TControl& control, WindowHolder& host);
    ~GraphicPeer() override;

    void setName(const String&) override {}
    void setBounds(int left, int top, int width, int height) override;
    void setText(const String& text) override;
    void setFont(const TFontParts& own, const TFontParts& resolved) override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;
    port::Extent textExtent(const std::vector<String>& lines) const override;
    bool down() const override { return pressed && over; }

    void paint(HDC dc) const;
    // Asks the host to draw it again.
    void invalidate() const;

    const Kind kind;
    TControl& control;
    WindowHolder& host;
    // Its name for assistive technology, the same for its whole life and never another's.
    const LONG id;

    // In the host's client area, in the screen's pixels.
    RECT bounds{};
    bool visible = true;
    bool enabled = true;
    Font font;
    HFONT fontHandle = nullptr;
    // A speed button's caption; a label's lines, joined by line feeds.
    String caption;
    std::vector<std::wstring> lines{std::wstring()};

    // A label that sizes itself: its text's size in the screen's pixels and in laid-out ones,
    // so that scaling loses nothing.
    mutable std::optional<SIZE> measured;
    mutable int measuredWidth = 0;
    mutable int measuredHeight = 0;

    // A speed button: pressed (with the pointer held), and the pointer over it.
    bool pressed = false;
    bool over = false;
};

// The ids of drawn controls begin here, clear of the positions that the system's objects give
// their children.
inline constexpr LONG firstGraphicId = 0x10000;

// The control of `host`'s drawn ones that takes the pointer at `at` (the host's client
// area): the topmost visible, enabled speed button there. Labels let it through.
GraphicPeer* graphicAt(const WindowHolder& host, POINT at);
// The drawn control of `host` with that id, or null once it is gone.
GraphicPeer* graphicById(const WindowHolder& host, LONG id);

// The shared handling of a window that holds controls (a form, a panel): notifications and
// colours of its children. Returns true with `result` set when it took the message.
bool containerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Ends a speed button's press, as a hidden window holds the pointer no longer; endPresses
// ends those of a control and of every control below it.
void endPress(GraphicPeer& peer);
void endPresses(TControl& control);

// Minimizes the application's window, and every form with it (a form's minimize box).
void minimizeApplication();

// Clicks a speed button as a release over it does, if it can be clicked now: shown, enabled,
// and in a form that takes input (what assistive technology's "press" does).
void clickGraphic(GraphicPeer& peer);

// What assistive technology gets of a form or a panel: an object of ours for OBJID_CLIENT,
// with the system's for the window and its own controls (Accessibility.cpp). Answers
// WM_GETOBJECT; disconnect() lets the object go with its window.
LRESULT accessibleObject(WindowHolder& host, WPARAM wParam, LPARAM lParam);
void disconnectAccessible(WindowHolder& host);
// The forms are gone: COM, if assistive technology made the port start it, goes too.
void finishAccessibility();
// A control's default action asked for by assistive technology, posted to its host's window
// so that the handler runs from the message loop and not inside the call.
inline constexpr UINT defaultActionMessage = WM_APP + 0x100;

// What assistive technology is told of a change, as MSAA's events: of a drawn control, as the
// simple element of its host's client object that its id names; of a window, as its client
// object. The system tells of the windows themselves.
void notifyGraphic(const GraphicPeer& peer, DWORD event);
void notifyClient(HWND window, DWORD event);
// A drawn control moved or took another size. Told once the loop takes the host's
// locationsMessage, so that a handler's move in two steps (Left, then Top) is one change, to
// the place it ends at.
void locationChanged(GraphicPeer& peer);
inline constexpr UINT locationsMessage = WM_APP + 0x101;
void tellLocations(WindowHolder& host);
// Out of view, though shown: wholly under a visible window that lies above it (a drawn
// control lies under every window of its host), or in a window that is.
bool covered(HWND window);
bool covered(const GraphicPeer& peer);
// A child window was shown or hidden: what it covers, if its parent is shown, has another
// state.
void coverChanged(HWND window);

// The windows of the controls, by which a window's messages find their control.
void registerWindow(HWND window, WindowHolder& holder);
void unregisterWindow(HWND window);

// The system's message for the last error, on one line.
String lastError();

// Gives the focus to the first tab stop of the form whose window is `form`, in tab order, or
// to the form itself when it has none.
void focusFirst(HWND form);

// Runs the message loop until `done` says so, or until WM_QUIT (which an inner loop posts
// again for the loop outside it); returns false on WM_QUIT.
bool runLoop(const std::function<bool()>& done);
bool dispatchOne();

// The window procedures of the port's classes.
LRESULT CALLBACK applicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The embedded fonts (RCDATA resources named FONT_*), made available to this process.
// Throws EStartupError when one cannot be.
void registerEmbeddedFonts();

} // namespace vcl::win32
