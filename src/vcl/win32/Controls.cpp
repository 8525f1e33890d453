// The controls as the system's own: a label is a STATIC control, a radio button and a button
// are BUTTON controls, a panel and a speed button are windows of classes of the port's own.
// Every window is placed at its laid-out coordinates scaled to the screen (see scaled()).

#include "Peers.h"

#include "Button.h"
#include "Form.h"
#include "Label.h"
#include "Panel.h"
#include "RadioButton.h"
#include "SpeedButton.h"

#include <windowsx.h>

#include <unordered_map>

namespace vcl::win32 {

namespace {

std::unordered_map<HWND, WindowHolder*>& registry()
{
    static std::unordered_map<HWND, WindowHolder*> windows;
    return windows;
}

// The first control ids are the dialog manager's own (IDOK is 1, IDCANCEL 2): Enter and Esc
// arrive as those, so no control may have them.
int nextId = 100;

void setStyle(HWND window, DWORD flag, bool on)
{
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR changed = on ? style | flag : style & ~static_cast<LONG_PTR>(flag);
    if (changed != style)
        SetWindowLongPtrW(window, GWL_STYLE, changed);
}

const WindowHolder* peerOf(const port::Peer& peer)
{
    return dynamic_cast<const WindowHolder*>(&peer);
}

// A BUTTON's notification: a click on a button; a radio button checked by a click, an arrow key
// or Space.
void notify(TControl& control, WORD code)
{
    if (code != BN_CLICKED)
        return;
    if (auto* button = dynamic_cast<TButton*>(&control)) {
        fire(button->OnClick, button);
    } else if (auto* radio = dynamic_cast<TRadioButton*>(&control)) {
        const WindowHolder* peer = peerOf(radio->peer());
        if (SendMessageW(peer->window, BM_GETCHECK, 0, 0) == BST_CHECKED)
            port::checked(*radio);
    }
}

TShiftState shiftState(WPARAM keys)
{
    TShiftState state;
    if (keys & MK_SHIFT)
        state |= ssShift;
    if (GetKeyState(VK_MENU) < 0)
        state |= ssAlt;
    if (keys & MK_CONTROL)
        state |= ssCtrl;
    if (keys & MK_LBUTTON)
        state |= ssLeft;
    if (keys & MK_RBUTTON)
        state |= ssRight;
    if (keys & MK_MBUTTON)
        state |= ssMiddle;
    return state;
}

bool pointerOver(HWND window)
{
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(window, &at);
    RECT client{};
    GetClientRect(window, &client);
    return PtInRect(&client, at) != FALSE;
}

void setOver(WindowHolder& peer, bool over)
{
    if (peer.over == over)
        return;
    peer.over = over;
    InvalidateRect(peer.window, nullptr, FALSE);
}

void paintSpeedButton(const TSpeedButton& button, HDC dc)
{
    const WindowHolder& peer = *peerOf(button.peer());
    RECT face{};
    GetClientRect(peer.window, &face);
    const bool enabled = IsWindowEnabled(peer.window) != FALSE;
    UINT state = DFCS_BUTTONPUSH;
    if (button.Down())
        state |= DFCS_PUSHED;
    if (!enabled)
        state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &face, DFC_BUTTON, state);
    if (button.Down())
        OffsetRect(&face, 1, 1);
    HGDIOBJ old = SelectObject(dc, peer.fontHandle);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const std::wstring caption = wide(peer.caption);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &face,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
}

LRESULT speedButtonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TControl* control = win32::control(window);
    auto* button = dynamic_cast<TSpeedButton*>(control);
    if (!button)
        return DefWindowProcW(window, message, wParam, lParam);
    WindowHolder& peer = *holder(window);
    switch (message) {
    case WM_MOUSEACTIVATE:
        // A click on it leaves the focus, and the activation, where they are.
        return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        peer.pressed = true;
        peer.over = true;
        SetCapture(window);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        // While held, every movement comes here, wherever the pointer is.
        fire(button->OnMouseMove, button, shiftState(wParam), unscaled(GET_X_LPARAM(lParam)),
             unscaled(GET_Y_LPARAM(lParam)));
        // The handler may have moved the button: "over" is where the pointer is now.
        if (peer.pressed)
            setOver(peer, pointerOver(window));
        return 0;
    case WM_LBUTTONUP: {
        if (!peer.pressed)
            return 0;
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client{};
        GetClientRect(window, &client);
        const bool clicked = PtInRect(&client, at) != FALSE;
        // Ended before the capture goes, which tells this window at once.
        peer.pressed = false;
        peer.over = false;
        if (GetCapture() == window)
            ReleaseCapture();
        InvalidateRect(window, nullptr, FALSE);
        if (clicked)
            fire(button->OnClick, button);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != window && peer.pressed) {
            peer.pressed = false;
            peer.over = false;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_CANCELMODE:
        endPress(peer);
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam)
            endPress(peer);
        break;
    case WM_ENABLE:
        if (!wParam)
            endPress(peer);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the face covers it all
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        paintSpeedButton(*button, dc);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT panelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (containerMessage(window, message, wParam, lParam, result))
        return result;
    auto* panel = dynamic_cast<TPanel*>(control(window));
    switch (message) {
    case WM_ERASEBKGND: {
        RECT face{};
        GetClientRect(window, &face);
        FillRect(reinterpret_cast<HDC>(wParam), &face, faceBrush());
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (panel && panel->BevelOuter() != TPanelBevel::bvNone) {
            RECT edge{};
            GetClientRect(window, &edge);
            DrawEdge(dc, &edge,
                     panel->BevelOuter() == TPanelBevel::bvRaised ? BDR_RAISEDOUTER
                                                                  : BDR_SUNKENOUTER,
                     BF_RECT);
        }
        EndPaint(window, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Nothing thrown while a message is handled may pass back into the system's frames.
template <class Handler>
LRESULT guarded(Handler handler, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return handler(window, message, wParam, lParam);
    } catch (...) {
        handleException();
        return 0;
    }
}


// Makes a child window of `parent` for `peer`, visible (as a control is until told
// otherwise), at no place until the control is placed; throws EStartupError when it cannot.
void createChild(WindowHolder& peer, TWinControl& parent, const wchar_t* windowClass, DWORD style,
                 DWORD exStyle = 0)
{
    ensureSystem();
    const int id = nextId++;
    const WindowHolder* in = peerOf(parent.peer());
    HWND window = CreateWindowExW(
        exStyle, windowClass, L"", style | WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, 0, 0, 0, 0,
        in->window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
        nullptr);
    if (!window)
        throw EStartupError("cannot create a window: " + lastError());
    peer.window = window;
    registerWindow(window, peer);
}

using ControlPeer = WindowPeer<port::Peer>;

} // namespace

// ---- the peers -----------------------------------------------------------------------------

WindowHolder::~WindowHolder()
{
    if (!window)
        return;
    endPress(*this);
    unregisterWindow(window);
    DestroyWindow(window);
}

WindowHolder* holder(HWND window)
{
    const auto found = registry().find(window);
    return found == registry().end() ? nullptr : found->second;
}

template <class Base>
void WindowPeer<Base>::setBounds(int left, int top, int width, int height)
{
    // A label keeps the size of its text as measured, in the screen's pixels.
    const bool textSize = measured && width == measuredWidth && height == measuredHeight;
    SetWindowPos(window, nullptr, scaled(left), scaled(top),
                 textSize ? measured->cx : scaled(width), textSize ? measured->cy : scaled(height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

template <class Base>
void WindowPeer<Base>::setText(const String& text)
{
    caption = text;
    std::wstring shown = wide(text);
    if (kind == Kind::Label) {
        // A STATIC control breaks its lines at CR LF.
        std::wstring lines;
        for (const wchar_t c : shown) {
            if (c == L'\n')
                lines += L'\r';
            lines += c;
        }
        shown = lines;
    }
    // A speed button draws its caption itself; its window's text is what assistive technology
    // reads.
    SetWindowTextW(window, shown.c_str());
    if (kind == Kind::SpeedButton || kind == Kind::Label)
        InvalidateRect(window, nullptr, kind == Kind::Label);
}

template <class Base>
void WindowPeer<Base>::setFont(const TFontParts&, const TFontParts& resolved)
{
    font = completed(resolved);
    fontHandle = win32::fontHandle(font);
    switch (kind) {
    case Kind::Label:
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle), FALSE);
        InvalidateRect(window, nullptr, TRUE);
        break;
    case Kind::RadioButton:
    case Kind::Button:
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle), TRUE);
        break;
    case Kind::SpeedButton:
        InvalidateRect(window, nullptr, FALSE);
        break;
    case Kind::Form:
    case Kind::Panel:
        break;
    }
}

template <class Base>
void WindowPeer<Base>::setVisible(bool visible)
{
    if (visible) {
        ShowWindow(window, SW_SHOWNA);
        return;
    }
    const HWND focus = GetFocus();
    const bool hadFocus = focus && (focus == window || IsChild(window, focus));
    endPresses(control);
    ShowWindow(window, SW_HIDE);
    // The focus goes on to the form's first control rather than to the form itself.
    if (hadFocus)
        focusFirst(GetAncestor(window, GA_ROOT));
}

template <class Base>
void WindowPeer<Base>::setEnabled(bool enabled)
{
    EnableWindow(window, enabled);
}

template <class Base>
void WindowPeer<Base>::setTabStop(bool tabStop)
{
    setStyle(window, WS_TABSTOP, tabStop);
}

template <class Base>
void WindowPeer<Base>::setChecked(bool checked)
{
    SendMessageW(window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

template <class Base>
void WindowPeer<Base>::setBevel(TPanelBevel)
{
    InvalidateRect(window, nullptr, TRUE);
}

// The widest line by as many rows as there are lines, each row the font's height.
template <class Base>
port::Extent WindowPeer<Base>::textExtent(const std::vector<String>& lines) const
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, fontHandle);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE size{0, metrics.tmHeight * static_cast<LONG>(lines.size())};
    for (const String& line : lines) {
        const std::wstring w = wide(line);
        SIZE extent{};
        GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &extent);
        size.cx = std::max(size.cx, extent.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    measured = size;
    measuredWidth = unscaled(size.cx);
    measuredHeight = unscaled(size.cy);
    return {measuredWidth, measuredHeight};
}

template class WindowPeer<port::Peer>;
template class WindowPeer<port::FormPeer>;

// ---- the windows ---------------------------------------------------------------------------

HWND window(const TControl* control)
{
    if (!control)
        return nullptr;
    const WindowHolder* peer = peerOf(control->peer());
    return peer ? peer->window : nullptr;
}

TControl* control(HWND window)
{
    WindowHolder* peer = holder(window);
    return peer ? &peer->control : nullptr;
}

void registerWindow(HWND window, WindowHolder& holder)
{
    registry()[window] = &holder;
}

void unregisterWindow(HWND window)
{
    registry().erase(window);
}

bool containerMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_COMMAND:
        if (TControl* child = control(reinterpret_cast<HWND>(lParam))) {
            notify(*child, HIWORD(wParam));
            result = 0;
            return true;
        }
        return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // Labels and radio buttons lie on the parent's face, in their font's colour.
        auto* dc = reinterpret_cast<HDC>(wParam);
        const WindowHolder* child = holder(reinterpret_cast<HWND>(lParam));
        SetTextColor(dc, systemColor(child ? child->font.color : TColor::clWindowText));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        result = reinterpret_cast<LRESULT>(faceBrush());
        return true;
    }
    default:
        return false;
    }
}

LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return guarded(panelMessage, window, message, wParam, lParam);
}

LRESULT CALLBACK speedButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return guarded(speedButtonMessage, window, message, wParam, lParam);
}

void endPress(WindowHolder& peer)
{
    if (peer.kind != Kind::SpeedButton)
        return;
    const bool held = peer.pressed;
    peer.pressed = false;
    peer.over = false;
    if (GetCapture() == peer.window)
        ReleaseCapture();
    if (held)
        InvalidateRect(peer.window, nullptr, FALSE);
}

void endPresses(TControl& control)
{
    if (auto* peer = dynamic_cast<WindowHolder*>(&control.peer()))
        endPress(*peer);
    if (auto* container = dynamic_cast<TWinControl*>(&control)) {
        for (const auto& child : container->Controls())
            endPresses(*child);
    }
}

} // namespace vcl::win32

namespace vcl::port {

std::unique_ptr<Peer> createPeer(Kind kind, TControl& control, TWinControl& parent)
{
    using namespace win32;
    auto peer = std::make_unique<ControlPeer>(kind, control);
    switch (kind) {
    case Kind::Label:
        // Left-aligned lines with no wrapping; an ampersand is a character like another.
        createChild(*peer, parent, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX);
        break;
    case Kind::RadioButton:
        // Checked by a click anywhere in it, or by an arrow key's move, as the system does it;
        // the group is the parent's (see the form's arrangeTabOrder).
        createChild(*peer, parent, L"BUTTON", BS_AUTORADIOBUTTON);
        break;
    case Kind::Button:
        createChild(*peer, parent, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP);
        break;
    case Kind::Panel:
        // The dialog manager's Tab and arrows go into it.
        createChild(*peer, parent, panelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
        break;
    case Kind::SpeedButton:
        // No tab stop, and it never takes the focus.
        createChild(*peer, parent, speedButtonClass, 0);
        break;
    case Kind::Form:
        return nullptr;
    }
    return peer;
}

} // namespace vcl::port
