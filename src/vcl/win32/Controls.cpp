// The controls: a radio button and a button are the system's BUTTON controls and a panel a
// window of the port's own class; a label and a speed button have no window of their own and
// are drawn by their parent's (a form's or a panel's), which hit-tests them and hands them
// the pointer. Everything is placed at its laid-out coordinates scaled to the screen (see
// scaled()).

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

// The pointer, in the client area of `window`.
POINT pointerIn(HWND window)
{
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(window, &at);
    return at;
}

// A speed button is down while it is pressed with the pointer over it, and a screen reader
// is told when that changes.
void setOver(GraphicPeer& peer, bool over)
{
    if (peer.over == over)
        return;
    const bool wasDown = peer.down();
    peer.over = over;
    peer.invalidate();
    if (peer.down() != wasDown)
        notifyGraphic(peer, EVENT_OBJECT_STATECHANGE);
}

void paintSpeedButton(const GraphicPeer& peer, HDC dc)
{
    RECT face = peer.bounds;
    UINT state = DFCS_BUTTONPUSH;
    if (peer.down())
        state |= DFCS_PUSHED;
    if (!peer.enabled)
        state |= DFCS_INACTIVE;
    DrawFrameControl(dc, &face, DFC_BUTTON, state);
    if (peer.down())
        OffsetRect(&face, 1, 1);
    HGDIOBJ old = SelectObject(dc, peer.fontHandle);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(peer.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const std::wstring caption = wide(peer.caption);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &face,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

// Left-aligned lines from the top, one row of the font each, on the parent's face.
void paintLabel(const GraphicPeer& peer, HDC dc)
{
    HGDIOBJ old = SelectObject(dc, peer.fontHandle);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, peer.enabled ? systemColor(peer.font.color) : GetSysColor(COLOR_GRAYTEXT));
    int top = peer.bounds.top;
    for (const std::wstring& line : peer.lines) {
        TextOutW(dc, peer.bounds.left, top, line.c_str(), static_cast<int>(line.size()));
        top += metrics.tmHeight;
    }
    SelectObject(dc, old);
}

// ---- what a form or a panel does for the controls it draws ---------------------------------

void pointerMoved(WindowHolder& host, POINT at, WPARAM keys)
{
    // While a press is held, every movement is the pressed button's, wherever the pointer is.
    GraphicPeer* target = host.held ? host.held : graphicAt(host, at);
    if (!target)
        return;
    auto& button = static_cast<TSpeedButton&>(target->control);
    const LONG id = target->id;
    fire(button.OnMouseMove, &button, shiftState(keys), unscaled(at.x - target->bounds.left),
         unscaled(at.y - target->bounds.top));
    // The handler may have moved the button, or ended its press: "over" is where the pointer
    // is now.
    GraphicPeer* still = graphicById(host, id);
    if (still && still->pressed) {
        const POINT now = pointerIn(host.window);
        setOver(*still, PtInRect(&still->bounds, now) != FALSE);
    }
}

bool pressed(WindowHolder& host, POINT at)
{
    GraphicPeer* target = graphicAt(host, at);
    if (!target)
        return false;
    target->pressed = true;
    target->over = true;
    host.held = target;
    SetCapture(host.window);
    target->invalidate();
    notifyGraphic(*target, EVENT_OBJECT_STATECHANGE);
    return true;
}

bool released(WindowHolder& host, POINT at)
{
    GraphicPeer* target = host.held;
    if (!target)
        return false;
    const bool clicked = PtInRect(&target->bounds, at) != FALSE;
    // Ended before the capture goes, which tells the window at once.
    endPress(*target);
    if (clicked) {
        auto& button = static_cast<TSpeedButton&>(target->control);
        fire(button.OnClick, &button);
    }
    return true;
}

// The face: the form's colour, or a panel's face with its bevel.
void paintBackground(const WindowHolder& host, HDC dc, const RECT& client)
{
    if (host.kind == Kind::Form) {
        const auto& form = static_cast<const TForm&>(host.control);
        FillRect(dc, &client,
                 GetSysColorBrush(form.Color() == TColor::clBtnFace ? COLOR_BTNFACE
                                                                    : COLOR_WINDOWTEXT));
        return;
    }
    FillRect(dc, &client, faceBrush());
    const auto* panel = dynamic_cast<const TPanel*>(&host.control);
    if (panel && panel->BevelOuter() != TPanelBevel::bvNone) {
        RECT edge = client;
        DrawEdge(dc, &edge,
                 panel->BevelOuter() == TPanelBevel::bvRaised ? BDR_RAISEDOUTER : BDR_SUNKENOUTER,
                 BF_RECT);
    }
}

// The face and the drawn controls, the later ones over the earlier, through a bitmap so that
// nothing flickers while «Да» jumps.
void paintHost(const WindowHolder& host)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(host.window, &paint);
    const RECT& area = paint.rcPaint;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width > 0 && height > 0) {
        HDC buffer = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
        SetViewportOrgEx(buffer, -area.left, -area.top, nullptr);
        RECT client{};
        GetClientRect(host.window, &client);
        paintBackground(host, buffer, client);
        for (const GraphicPeer* graphic : host.graphics) {
            RECT common{};
            if (graphic->visible && IntersectRect(&common, &graphic->bounds, &area)) {
                const int saved = SaveDC(buffer);
                IntersectClipRect(buffer, graphic->bounds.left, graphic->bounds.top,
                                  graphic->bounds.right, graphic->bounds.bottom);
                graphic->paint(buffer);
                RestoreDC(buffer, saved);
            }
        }
        BitBlt(dc, area.left, area.top, width, height, buffer, area.left, area.top, SRCCOPY);
        SelectObject(buffer, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(buffer);
    }
    EndPaint(host.window, &paint);
}

LRESULT panelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (containerMessage(window, message, wParam, lParam, result))
        return result;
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


using ControlPeer = WindowPeer<port::Peer>;

// The system's BUTTON window procedure, which the port's buttons and radio buttons hand their
// messages on to. They answer WM_GETOBJECT with the port's object for them, which says when
// they are covered.
WNDPROC systemButtonProc = nullptr;

LRESULT buttonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETOBJECT) {
        if (WindowHolder* peer = holder(window)) {
            if (const LRESULT object = accessibleObject(*peer, wParam, lParam))
                return object;
        }
    }
    return CallWindowProcW(systemButtonProc, window, message, wParam, lParam);
}

LRESULT CALLBACK buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return guarded(buttonMessage, window, message, wParam, lParam);
}

} // namespace

void makeControlWindow(WindowHolder& peer, HWND parent, bool group)
{
    ensureSystem();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    switch (peer.kind) {
    case Kind::RadioButton:
        // Checked by a click anywhere in it, or by an arrow key's move, as the system does it;
        // the group is the parent's (see the form's arrangeTabOrder).
        style |= BS_AUTORADIOBUTTON;
        break;
    case Kind::Button:
        style |= BS_PUSHBUTTON;
        break;
    case Kind::Panel:
        // The dialog manager's Tab and arrows go into it.
        style |= WS_CLIPCHILDREN;
        exStyle |= WS_EX_CONTROLPARENT;
        break;
    default:
        return;
    }
    if (peer.shown)
        style |= WS_VISIBLE;
    if (!peer.enabled)
        style |= WS_DISABLED;
    if (peer.tabStop)
        style |= WS_TABSTOP;
    if (group)
        style |= WS_GROUP;
    const RECT& at = peer.place;
    const int id = nextId++;
    HWND window = CreateWindowExW(
        exStyle, peer.kind == Kind::Panel ? panelClass : L"BUTTON", wide(peer.caption).c_str(),
        style, scaled(at.left), scaled(at.top), scaled(at.right - at.left),
        scaled(at.bottom - at.top), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        GetModuleHandleW(nullptr), nullptr);
    if (!window)
        throw EStartupError("cannot create a window: " + lastError());
    peer.window = window;
    registerWindow(window, peer);
    if (peer.kind == Kind::Panel)
        return;
    const auto original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&buttonProc)));
    if (!systemButtonProc)
        systemButtonProc = original;
    if (peer.fontHandle)
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(peer.fontHandle), FALSE);
    if (peer.checked)
        SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
}

namespace {

// Every drawn control's id, never given twice in a run.
LONG nextGraphicId = firstGraphicId;

} // namespace

// ---- the peers -----------------------------------------------------------------------------

WindowHolder::~WindowHolder()
{
    if (!window)
        return;
    disconnectAccessible(*this);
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
    place = RECT{left, top, left + width, top + height};
    if (window)
        SetWindowPos(window, nullptr, scaled(left), scaled(top), scaled(width), scaled(height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

template <class Base>
void WindowPeer<Base>::setText(const String& text)
{
    const bool renamed = text != caption;
    caption = text;
    if (!window)
        return;
    SetWindowTextW(window, wide(text).c_str());
    if (renamed)
        notifyClient(window, EVENT_OBJECT_NAMECHANGE);
}

template <class Base>
void WindowPeer<Base>::setFont(const TFontParts&, const TFontParts& resolved)
{
    font = completed(resolved);
    fontHandle = win32::fontHandle(font);
    if (!window)
        return;
    if (kind == Kind::RadioButton || kind == Kind::Button)
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle),
                     IsWindowVisible(window));
    else if (IsWindowVisible(window))
        InvalidateRect(window, nullptr, FALSE); // the drawn controls' fonts may come from here
}

// A screen reader is told of the client object's showing, and of the change to what the
// window covers.
template <class Base>
void WindowPeer<Base>::setVisible(bool visible)
{
    shown = visible;
    if (!window)
        return;
    const bool wasVisible = (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible) {
        ShowWindow(window, SW_SHOWNA);
    } else {
        const HWND focus = GetFocus();
        const bool hadFocus = focus && (focus == window || IsChild(window, focus));
        endPresses(control);
        ShowWindow(window, SW_HIDE);
        // The focus goes on to the form's first control rather than to the form itself.
        if (hadFocus)
            focusFirst(GetAncestor(window, GA_ROOT));
    }
    if (visible == wasVisible)
        return;
    notifyClient(window, visible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
    coverChanged(window);
}

template <class Base>
void WindowPeer<Base>::setEnabled(bool value)
{
    enabled = value;
    if (window)
        EnableWindow(window, value);
}

template <class Base>
void WindowPeer<Base>::setTabStop(bool value)
{
    tabStop = value;
    if (window)
        setStyle(window, WS_TABSTOP, value);
}

template <class Base>
void WindowPeer<Base>::setChecked(bool value)
{
    checked = value;
    if (window)
        SendMessageW(window, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

template <class Base>
void WindowPeer<Base>::setBevel(TPanelBevel)
{
    if (window)
        InvalidateRect(window, nullptr, FALSE);
}

template class WindowPeer<port::Peer>;
template class WindowPeer<port::FormPeer>;

GraphicPeer::GraphicPeer(Kind kind, TControl& control, WindowHolder& host)
    : kind(kind), control(control), host(host), id(nextGraphicId++)
{
    host.graphics.push_back(this);
}

GraphicPeer::~GraphicPeer()
{
    endPress(*this);
    invalidate();
    std::erase(host.graphics, this);
}

void GraphicPeer::invalidate() const
{
    if (visible && !IsRectEmpty(&bounds) && IsWindowVisible(host.window))
        InvalidateRect(host.window, &bounds, FALSE);
}

void GraphicPeer::setBounds(int left, int top, int width, int height)
{
    // A label keeps the size of its text as measured, in the screen's pixels.
    const bool textSize = measured && width == measuredWidth && height == measuredHeight;
    const RECT next{scaled(left), scaled(top),
                    scaled(left) + (textSize ? measured->cx : scaled(width)),
                    scaled(top) + (textSize ? measured->cy : scaled(height))};
    if (EqualRect(&next, &bounds))
        return;
    invalidate();
    bounds = next;
    invalidate();
    locationChanged(*this);
}

void GraphicPeer::setText(const String& text)
{
    const bool renamed = text != caption;
    caption = text;
    lines.clear();
    std::wstring line;
    for (const wchar_t c : wide(text)) {
        if (c == L'\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    invalidate();
    if (renamed)
        notifyGraphic(*this, EVENT_OBJECT_NAMECHANGE);
}

void GraphicPeer::setFont(const TFontParts&, const TFontParts& resolved)
{
    font = completed(resolved);
    fontHandle = win32::fontHandle(font);
    invalidate();
}

void GraphicPeer::setVisible(bool value)
{
    if (!value)
        endPress(*this);
    const bool changed = value != visible;
    invalidate();
    visible = value;
    invalidate();
    if (changed)
        notifyGraphic(*this, value ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
}

void GraphicPeer::setEnabled(bool value)
{
    if (!value)
        endPress(*this);
    const bool changed = value != enabled;
    enabled = value;
    invalidate();
    if (changed)
        notifyGraphic(*this, EVENT_OBJECT_STATECHANGE);
}

// The widest line by as many rows as there are lines, each row the font's height.
port::Extent GraphicPeer::textExtent(const std::vector<String>& text) const
{
    HDC dc = GetDC(host.window);
    HGDIOBJ old = SelectObject(dc, fontHandle);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE size{0, metrics.tmHeight * static_cast<LONG>(text.size())};
    for (const String& line : text) {
        const std::wstring w = wide(line);
        SIZE extent{};
        GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &extent);
        size.cx = std::max(size.cx, extent.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(host.window, dc);
    measured = size;
    measuredWidth = unscaled(size.cx);
    measuredHeight = unscaled(size.cy);
    return {measuredWidth, measuredHeight};
}

void GraphicPeer::paint(HDC dc) const
{
    if (kind == Kind::SpeedButton)
        paintSpeedButton(*this, dc);
    else
        paintLabel(*this, dc);
}

GraphicPeer* graphicAt(const WindowHolder& host, POINT at)
{
    for (auto it = host.graphics.rbegin(); it != host.graphics.rend(); ++it) {
        GraphicPeer* graphic = *it;
        if (graphic->kind == Kind::SpeedButton && graphic->visible && graphic->enabled
            && PtInRect(&graphic->bounds, at))
            return graphic;
    }
    return nullptr;
}

GraphicPeer* graphicById(const WindowHolder& host, LONG id)
{
    for (GraphicPeer* graphic : host.graphics) {
        if (graphic->id == id)
            return graphic;
    }
    return nullptr;
}

// ---- the windows ---------------------------------------------------------------------------

HWND window(const TControl* control)
{
    if (!control)
        return nullptr;
    const WindowHolder* peer = peerOf(control->peer());
    if (peer && !peer->window)
        makeWindows(*control);
    return peer ? peer->window : nullptr;
}

TControl* control(HWND window)
{
    WindowHolder* peer = holder(window);
    return peer ? &peer->control : nullptr;
}

RECT bounds(const TControl* control)
{
    if (const auto* graphic = dynamic_cast<const GraphicPeer*>(&control->peer()))
        return graphic->bounds;
    HWND w = window(control);
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HFONT font(const TControl* control)
{
    if (const auto* graphic = dynamic_cast<const GraphicPeer*>(&control->peer()))
        return graphic->fontHandle;
    const WindowHolder* peer = peerOf(control->peer());
    return peer ? peer->fontHandle : nullptr;
}

TControl* controlAt(HWND window, POINT at)
{
    const WindowHolder* host = holder(window);
    GraphicPeer* graphic = host ? graphicAt(*host, at) : nullptr;
    return graphic ? &graphic->control : nullptr;
}

void registerWindow(HWND window, WindowHolder& holder)
{
    registry()[window] = &holder;
}

void unregisterWindow(HWND window)
{
    registry().erase(window);
}

bool containerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    WindowHolder* host = holder(window);
    if (!host)
        return false;
    result = 0;
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_COMMAND:
        if (TControl* child = control(reinterpret_cast<HWND>(lParam))) {
            notify(*child, HIWORD(wParam));
            return true;
        }
        return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // Radio buttons lie on the parent's face, in their font's colour.
        auto* dc = reinterpret_cast<HDC>(wParam);
        const WindowHolder* child = holder(reinterpret_cast<HWND>(lParam));
        SetTextColor(dc, systemColor(child ? child->font.color : TColor::clWindowText));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        result = reinterpret_cast<LRESULT>(faceBrush());
        return true;
    }
    case WM_ERASEBKGND:
        result = 1; // WM_PAINT covers it all
        return true;
    case WM_PAINT:
        paintHost(*host);
        return true;
    case WM_MOUSEMOVE:
        pointerMoved(*host, at, wParam);
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return pressed(*host, at);
    case WM_LBUTTONUP:
        return released(*host, at);
    case WM_CAPTURECHANGED:
        if (host->held && reinterpret_cast<HWND>(lParam) != window)
            endPress(*host->held);
        return false;
    case WM_CANCELMODE:
        if (host->held)
            endPress(*host->held);
        return false;
    case WM_GETOBJECT:
        result = accessibleObject(*host, wParam, lParam);
        return result != 0;
    case locationsMessage:
        tellLocations(*host);
        return true;
    case defaultActionMessage:
        if (GraphicPeer* graphic = graphicById(*host, static_cast<LONG>(wParam)))
            clickGraphic(*graphic);
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return guarded(panelMessage, window, message, wParam, lParam);
}

void endPress(GraphicPeer& peer)
{
    if (!peer.pressed && peer.host.held != &peer)
        return;
    const bool wasDown = peer.down();
    peer.pressed = false;
    peer.over = false;
    if (peer.host.held == &peer) {
        peer.host.held = nullptr;
        if (GetCapture() == peer.host.window)
            ReleaseCapture();
    }
    peer.invalidate();
    if (wasDown)
        notifyGraphic(peer, EVENT_OBJECT_STATECHANGE);
}

void endPresses(TControl& control)
{
    if (auto* graphic = dynamic_cast<GraphicPeer*>(&control.peer()))
        endPress(*graphic);
    if (auto* container = dynamic_cast<TWinControl*>(&control)) {
        for (const auto& child : container->Controls())
            endPresses(*child);
    }
}

void clickGraphic(GraphicPeer& peer)
{
    auto* button = dynamic_cast<TSpeedButton*>(&peer.control);
    HWND form = GetAncestor(peer.host.window, GA_ROOT);
    if (!button || !peer.visible || !peer.enabled || !IsWindowVisible(peer.host.window)
        || !IsWindowEnabled(form))
        return;
    fire(button->OnClick, button);
}

} // namespace vcl::win32

namespace vcl::port {

std::unique_ptr<Peer> createPeer(Kind kind, TControl& control, TWinControl& parent)
{
    using namespace win32;
    ensureSystem();
    auto* host = dynamic_cast<WindowHolder*>(&parent.peer());
    switch (kind) {
    case Kind::Label:
    case Kind::SpeedButton:
        // Drawn by the parent's window, with no window of their own: no key or click can give
        // them the focus.
        return std::make_unique<GraphicPeer>(kind, control, *host);
    case Kind::Form:
        return nullptr;
    default:
        break;
    }
    auto peer = std::make_unique<ControlPeer>(kind, control);
    // Made now in a window that is there already; otherwise with the form's.
    if (host && host->window)
        makeControlWindow(*peer, host->window, false);
    return peer;
}

} // namespace vcl::port
