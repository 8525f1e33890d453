// The controls as the system's own: a label is a STATIC control, a radio button and a button
// are BUTTON controls, a panel and a speed button are windows of classes of the port's own.
// Every window is placed at its laid-out coordinates scaled to the screen (see scaled()); the
// getters give the laid-out ones.

#include "Port.h"

#include "Form.h"
#include "Label.h"
#include "Panel.h"
#include "RadioButton.h"
#include "SpeedButton.h"

#include <windowsx.h>

#include <unordered_map>

namespace vcl {

namespace win32 {

namespace {

using Kind = TControl::Peer::Kind;

std::unordered_map<HWND, TControl*>& registry()
{
    static std::unordered_map<HWND, TControl*> windows;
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

void place(TControl::Peer& peer)
{
    if (peer.kind == Kind::Form) {
        placeForm(peer);
        return;
    }
    const int width = peer.deviceSize ? peer.deviceSize->cx : scaled(peer.width);
    const int height = peer.deviceSize ? peer.deviceSize->cy : scaled(peer.height);
    SetWindowPos(peer.window, nullptr, scaled(peer.left), scaled(peer.top), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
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
        if (radio->Checked())
            radio->SetChecked(true); // clears the rest of the group
        else if (radio->Parent())
            updateRadioGroup(*radio->Parent());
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

void setOver(TControl::Peer& peer, bool over)
{
    if (peer.over == over)
        return;
    peer.over = over;
    InvalidateRect(peer.window, nullptr, FALSE);
}

void paintSpeedButton(TSpeedButton& button, HDC dc)
{
    const TControl::Peer& peer = button.peer();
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
    TControl::Peer& peer = button->peer();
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

} // namespace

HWND window(const TControl* control)
{
    return control ? control->peer().window : nullptr;
}

TControl* control(HWND window)
{
    const auto found = registry().find(window);
    return found == registry().end() ? nullptr : found->second;
}

void registerWindow(HWND window, TControl& control)
{
    registry()[window] = &control;
}

void unregisterWindow(HWND window)
{
    registry().erase(window);
}

HWND createChild(TControl& control, TWinControl& parent, const wchar_t* windowClass, DWORD style,
                 DWORD exStyle)
{
    ensureSystem();
    const int id = nextId++;
    HWND window = CreateWindowExW(
        exStyle, windowClass, L"", style | WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, 0, 0, 0, 0,
        parent.peer().window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        GetModuleHandleW(nullptr), nullptr);
    if (!window)
        throw EStartupError("cannot create a window: " + lastError());
    registerWindow(window, control);
    return window;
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
        const TControl* child = control(reinterpret_cast<HWND>(lParam));
        SetTextColor(dc, systemColor(child ? child->peer().font.color : TColor::clWindowText));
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

void endPress(TControl::Peer& peer)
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
    endPress(control.peer());
    if (auto* container = dynamic_cast<TWinControl*>(&control)) {
        for (const auto& child : container->Controls())
            endPresses(*child);
    }
}

void applyFont(TControl& control)
{
    TControl::Peer& peer = control.peer();
    Font font = control.Parent() ? control.Parent()->peer().font : Font{};
    const FontParts& own = peer.ownFont;
    if (own.name)
        font.name = *own.name;
    if (own.height)
        font.height = *own.height;
    if (own.style)
        font.style = *own.style;
    if (own.charset)
        font.charset = *own.charset;
    if (own.color)
        font.color = *own.color;
    peer.font = font;
    peer.fontHandle = fontHandle(font);
    switch (peer.kind) {
    case Kind::Label:
        SendMessageW(peer.window, WM_SETFONT, reinterpret_cast<WPARAM>(peer.fontHandle), FALSE);
        // Measures the text again in the new font.
        static_cast<TLabel&>(control).SetAutoSize(static_cast<TLabel&>(control).AutoSize());
        break;
    case Kind::RadioButton:
    case Kind::Button:
        SendMessageW(peer.window, WM_SETFONT, reinterpret_cast<WPARAM>(peer.fontHandle), TRUE);
        break;
    case Kind::SpeedButton:
        InvalidateRect(peer.window, nullptr, FALSE);
        break;
    case Kind::Form:
    case Kind::Panel:
        break;
    }
    if (auto* container = dynamic_cast<TWinControl*>(&control)) {
        for (const auto& child : container->Controls())
            applyFont(*child);
    }
}

void updateRadioGroup(TWinControl& parent)
{
    for (const auto& child : parent.Controls()) {
        if (auto* radio = dynamic_cast<TRadioButton*>(child.get()))
            setStyle(radio->peer().window, WS_TABSTOP, radio->Checked());
    }
}

} // namespace win32

using win32::scaled;
using win32::unscaled;
using Kind = TControl::Peer::Kind;

namespace {

// Makes the peer of `control`, a child window of `windowClass` in `parent`.
std::unique_ptr<TControl::Peer> childPeer(TControl& control, Kind kind, TWinControl& parent,
                                          const wchar_t* windowClass, DWORD style,
                                          DWORD exStyle = 0)
{
    auto peer = std::make_unique<TControl::Peer>(kind, control);
    peer->window = win32::createChild(control, parent, windowClass, style, exStyle);
    return peer;
}

void setWindowText(const TControl::Peer& peer, const String& text)
{
    SetWindowTextW(peer.window, win32::wide(text).c_str());
}

} // namespace

// ---- every control ------------------------------------------------------------------------

TControl::TControl(TWinControl* parent) : parent_(parent) {}

void TControl::setPeer(std::unique_ptr<Peer> peer)
{
    peer_ = std::move(peer);
}

TControl::~TControl()
{
    if (!peer_ || !peer_->window)
        return;
    win32::endPress(*peer_);
    win32::unregisterWindow(peer_->window);
    DestroyWindow(peer_->window);
}

void TControl::SetName(const String& value)
{
    name_ = value;
}

int TControl::Left() const
{
    return peer().left;
}

void TControl::SetLeft(int value)
{
    peer().left = value;
    win32::place(peer());
}

int TControl::Top() const
{
    return peer().top;
}

void TControl::SetTop(int value)
{
    peer().top = value;
    win32::place(peer());
}

int TControl::Width() const
{
    return peer().width;
}

void TControl::SetWidth(int value)
{
    peer().width = value;
    peer().deviceSize.reset();
    win32::place(peer());
}

int TControl::Height() const
{
    return peer().height;
}

void TControl::SetHeight(int value)
{
    peer().height = value;
    peer().deviceSize.reset();
    win32::place(peer());
}

bool TControl::Visible() const
{
    return (GetWindowLongPtrW(peer().window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void TControl::SetVisible(bool value)
{
    Peer& p = peer();
    if (p.kind == Kind::Form) {
        if (value)
            static_cast<TForm&>(*this).Show();
        else
            win32::hideForm(static_cast<TForm&>(*this));
        return;
    }
    if (Visible() == value)
        return;
    if (value) {
        ShowWindow(p.window, SW_SHOWNA);
        return;
    }
    const HWND focus = GetFocus();
    const bool hadFocus = focus && (focus == p.window || IsChild(p.window, focus));
    win32::endPresses(*this);
    ShowWindow(p.window, SW_HIDE);
    // The focus goes on to the form's first control rather than to the form itself.
    if (hadFocus)
        win32::focusFirst(GetAncestor(p.window, GA_ROOT));
}

bool TControl::Enabled() const
{
    return IsWindowEnabled(peer().window) != FALSE;
}

void TControl::SetEnabled(bool value)
{
    EnableWindow(peer().window, value);
}

void TControl::SetFontName(const String& value)
{
    peer().ownFont.name = value;
    win32::applyFont(*this);
}

// GDI takes a negative height as the character height, as the layouts mean it; the positive
// kind (the cell height) is refused as on the other ports.
bool TControl::SetFontHeight(int value)
{
    if (value >= 0)
        return false;
    peer().ownFont.height = value;
    win32::applyFont(*this);
    return true;
}

void TControl::SetFontStyle(TFontStyles value)
{
    peer().ownFont.style = value;
    win32::applyFont(*this);
}

void TControl::SetFontCharset(TFontCharset value)
{
    peer().ownFont.charset = value;
    win32::applyFont(*this);
}

void TControl::SetFontColor(TColor value)
{
    peer().ownFont.color = value;
    win32::applyFont(*this);
    InvalidateRect(peer().window, nullptr, TRUE);
}

bool TWinControl::TabStop() const
{
    return (GetWindowLongPtrW(peer().window, GWL_STYLE) & WS_TABSTOP) != 0;
}

void TWinControl::SetTabStop(bool value)
{
    win32::setStyle(peer().window, WS_TABSTOP, value);
}

// ---- labels -------------------------------------------------------------------------------

TLabel::TLabel(TWinControl& parent) : TControl(&parent)
{
    // Left-aligned lines with no wrapping; an ampersand is a character like another.
    setPeer(childPeer(*this, Kind::Label, parent, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX));
    win32::applyFont(*this);
}

void TLabel::update()
{
    Peer& p = peer();
    std::wstring text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            text += L"\r\n";
        text += win32::wide(lines_[i]);
    }
    SetWindowTextW(p.window, text.c_str());
    if (!autoSize_) {
        InvalidateRect(p.window, nullptr, TRUE);
        return;
    }
    // The widest line by as many rows as there are lines, each row the font's height.
    HDC dc = GetDC(p.window);
    HGDIOBJ old = SelectObject(dc, p.fontHandle);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE size{0, metrics.tmHeight * static_cast<LONG>(lines_.size())};
    for (const String& line : lines_) {
        const std::wstring w = win32::wide(line);
        SIZE extent{};
        GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &extent);
        size.cx = std::max(size.cx, extent.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(p.window, dc);
    p.deviceSize = size;
    p.width = unscaled(size.cx);
    p.height = unscaled(size.cy);
    win32::place(p);
    InvalidateRect(p.window, nullptr, TRUE);
}

// ---- radio buttons ------------------------------------------------------------------------

TRadioButton::TRadioButton(TWinControl& parent) : TWinControl(&parent)
{
    // Checked by a click anywhere in it, or by an arrow key's move, as the system does it; the
    // group is the parent's (see updateRadioGroup and TForm::ArrangeTabOrder).
    setPeer(childPeer(*this, Kind::RadioButton, parent, L"BUTTON", BS_AUTORADIOBUTTON));
    win32::applyFont(*this);
}

String TRadioButton::Caption() const
{
    return peer().caption;
}

void TRadioButton::SetCaption(const String& value)
{
    peer().caption = value;
    setWindowText(peer(), value);
}

bool TRadioButton::Checked() const
{
    return SendMessageW(peer().window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TRadioButton::SetChecked(bool value)
{
    SendMessageW(peer().window, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (value) {
        for (const auto& sibling : Parent()->Controls()) {
            auto* radio = dynamic_cast<TRadioButton*>(sibling.get());
            if (radio && radio != this)
                SendMessageW(radio->peer().window, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
    win32::updateRadioGroup(*Parent());
}

// ---- buttons ------------------------------------------------------------------------------

TButton::TButton(TWinControl& parent) : TWinControl(&parent)
{
    setPeer(childPeer(*this, Kind::Button, parent, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP));
    win32::applyFont(*this);
}

String TButton::Caption() const
{
    return peer().caption;
}

void TButton::SetCaption(const String& value)
{
    peer().caption = value;
    setWindowText(peer(), value);
}

// ---- panels -------------------------------------------------------------------------------

TPanel::TPanel(TWinControl& parent) : TWinControl(&parent)
{
    // The dialog manager's Tab and arrows go into it.
    setPeer(childPeer(*this, Kind::Panel, parent, win32::panelClass, WS_CLIPCHILDREN,
                      WS_EX_CONTROLPARENT));
    win32::applyFont(*this);
}

void TPanel::SetBevelOuter(TPanelBevel value)
{
    bevelOuter_ = value;
    InvalidateRect(peer().window, nullptr, TRUE);
}

// ---- speed buttons ------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TWinControl& parent) : TControl(&parent)
{
    // No tab stop, and it never takes the focus.
    setPeer(childPeer(*this, Kind::SpeedButton, parent, win32::speedButtonClass, 0));
    win32::applyFont(*this);
}

String TSpeedButton::Caption() const
{
    return peer().caption;
}

void TSpeedButton::SetCaption(const String& value)
{
    peer().caption = value;
    // Drawn by the button itself; the window's text is what assistive technology reads.
    setWindowText(peer(), value);
    InvalidateRect(peer().window, nullptr, FALSE);
}

bool TSpeedButton::Down() const
{
    return peer().pressed && peer().over;
}

} // namespace vcl
