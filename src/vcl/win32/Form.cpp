// Forms as top-level windows, and the message loop they share with the application.
//
// Keyboard navigation is the dialog manager's: IsDialogMessage, for the form a message is for,
// moves the focus with Tab and Shift+Tab in z-order and with the arrows in a group of radio
// buttons, enters panels (WS_EX_CONTROLPARENT), and turns Enter and Esc into IDOK and IDCANCEL.
// ArrangeTabOrder therefore makes each parent's z-order its tab order.

#include "Port.h"

#include "Application.h"
#include "Form.h"
#include "Panel.h"
#include "RadioButton.h"

#include <algorithm>

namespace vcl {

namespace win32 {

namespace {

using Kind = TControl::Peer::Kind;

// An owned form is a popup, as the system's dialogs are; it looks the same as an overlapped
// window, and Wine tells X11 window managers that it is a dialog, which they give the focus
// to when it opens over its owner.
DWORD formStyle(TFormBorderStyle border, TBorderIcons icons, bool owned)
{
    DWORD style = (owned ? WS_POPUP : WS_OVERLAPPED) | WS_CAPTION | WS_CLIPCHILDREN;
    const bool sizeable = border == TFormBorderStyle::bsSizeable;
    if (sizeable)
        style |= WS_THICKFRAME;
    if (icons.testFlag(biSystemMenu)) {
        style |= WS_SYSMENU;
        if (icons.testFlag(biMinimize))
            style |= WS_MINIMIZEBOX;
        if (icons.testFlag(biMaximize) && sizeable)
            style |= WS_MAXIMIZEBOX;
    }
    return style;
}

constexpr DWORD formExStyle = WS_EX_CONTROLPARENT;

TForm* formOf(HWND window)
{
    return dynamic_cast<TForm*>(control(window));
}

bool isFocusable(HWND window)
{
    return window && IsWindowVisible(window) && IsWindowEnabled(window);
}

// The first control of `parent` in tab order that takes the focus with Tab, or null.
HWND firstTabStop(const TWinControl& parent)
{
    for (TWinControl* child : parent.TabOrderedControls()) {
        HWND window = child->peer().window;
        if (!isFocusable(window))
            continue;
        if (child->peer().kind == Kind::Panel) {
            if (HWND inside = firstTabStop(*child))
                return inside;
        } else if (child->TabStop()) {
            return window;
        }
    }
    return nullptr;
}

// Each parent's z-order is its tab order, so that the dialog manager goes round in it: the
// panels first, which must lie over the controls they cover, then the other controls with a
// tab order, then the rest (labels, speed buttons), the newest on top. Tab goes round in a
// circle, so panels that come last in their parent's tab order, as a covering panel does, keep
// it exactly. The first radio button of a run, and every other control, starts a group for
// the arrow keys.
void arrange(TWinControl& parent)
{
    const std::vector<TWinControl*> tabOrdered = parent.TabOrderedControls();
    std::vector<TControl*> order;
    for (TWinControl* child : tabOrdered) {
        if (child->peer().kind == Kind::Panel)
            order.push_back(child);
    }
    for (TWinControl* child : tabOrdered) {
        if (child->peer().kind != Kind::Panel)
            order.push_back(child);
    }
    const auto& controls = parent.Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        if (std::find(order.begin(), order.end(), it->get()) == order.end())
            order.push_back(it->get());
    }

    HWND after = HWND_TOP;
    bool afterRadio = false;
    for (TControl* child : order) {
        HWND window = child->peer().window;
        SetWindowPos(window, after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        after = window;
        const bool radio = child->peer().kind == Kind::RadioButton;
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        const bool group = !radio || !afterRadio;
        SetWindowLongPtrW(window, GWL_STYLE,
                          group ? style | WS_GROUP : style & ~static_cast<LONG_PTR>(WS_GROUP));
        afterRadio = radio;
    }
    updateRadioGroup(parent);
    for (const auto& child : controls) {
        if (auto* container = dynamic_cast<TWinControl*>(child.get());
            container && child->peer().kind == Kind::Panel)
            arrange(*container);
    }
}

bool anyModal()
{
    const auto& forms = allForms();
    return std::any_of(forms.begin(), forms.end(), [](const TForm* f) { return f->Modal(); });
}

// Enter with a button focused clicks it, as Space does; Esc, and Enter elsewhere, do nothing.
void dialogKey(TForm& form, WORD id)
{
    if (id != IDOK)
        return;
    HWND focus = GetFocus();
    if (!focus || !IsChild(form.peer().window, focus))
        return;
    if (auto* button = dynamic_cast<TButton*>(control(focus)))
        fire(button->OnClick, button);
}

LRESULT formMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TForm* form = formOf(window);
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    TControl::Peer& peer = form->peer();
    LRESULT result = 0;
    if (containerMessage(window, message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_COMMAND:
        if (lParam == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            dialogKey(*form, LOWORD(wParam));
            return 0;
        }
        break;
    case WM_CLOSE:
        // The close box, the system menu and Alt+F4 all come here.
        form->Close();
        return 0;
    case WM_ACTIVATE:
        if (HIWORD(wParam))
            break; // minimized
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(window, focus))
                peer.lastFocus = focus;
        } else if (isFocusable(peer.lastFocus) && IsChild(window, peer.lastFocus)) {
            SetFocus(peer.lastFocus);
        } else {
            focusFirst(window);
        }
        return 0;
    case WM_NEXTDLGCTL:
        // The dialog manager asks for this when an arrow key leads out of a radio group.
        if (lParam && isFocusable(reinterpret_cast<HWND>(wParam)))
            SetFocus(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_ERASEBKGND: {
        RECT face{};
        GetClientRect(window, &face);
        FillRect(
            reinterpret_cast<HDC>(wParam), &face,
            GetSysColorBrush(peer.color == TColor::clBtnFace ? COLOR_BTNFACE : COLOR_WINDOWTEXT));
        return 1;
    }
    case WM_WINDOWPOSCHANGED: {
        // Moved by the user or the window manager: Left and Top follow.
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!(position->flags & SWP_NOMOVE) && !IsIconic(window)) {
            if (scaled(peer.left) != position->x)
                peer.left = unscaled(position->x);
            if (scaled(peer.top) != position->y)
                peer.top = unscaled(position->y);
        }
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int loopDepth = 0;

bool isKey(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

bool keyForDialog(HWND form, HWND window)
{
    HWND focus = GetFocus();
    return isFocusable(window) && focus && (focus == form || IsChild(form, focus));
}

} // namespace

void restyle(TForm& form)
{
    HWND window = form.peer().window;
    const LONG_PTR visible = GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrW(window, GWL_STYLE,
                      visible
                          | formStyle(form.BorderStyle(), form.BorderIcons(), form.peer().owned));
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    placeForm(form.peer());
}

std::vector<TForm*>& allForms()
{
    static std::vector<TForm*> forms;
    return forms;
}

LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return formMessage(window, message, wParam, lParam);
    } catch (...) {
        handleException();
        return 0;
    }
}

LRESULT CALLBACK applicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

bool dispatchOne()
{
    MSG message{};
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        // An inner loop passes the quit on to the one outside it.
        if (loopDepth > 1)
            PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    // The dialog manager gets the messages of a form's windows; a key only while its window
    // can have the focus and the focus is in that form. (Wine's, given a key for a hidden
    // control, searches the form for its mnemonic without end.)
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root && formOf(root) && (!isKey(message.message) || keyForDialog(root, message.hwnd))
        && IsDialogMessageW(root, &message))
        return true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

bool runLoop(const std::function<bool()>& done)
{
    ++loopDepth;
    bool quit = false;
    while (!done()) {
        if (!dispatchOne()) {
            quit = true;
            break;
        }
    }
    --loopDepth;
    return !quit;
}

String lastError()
{
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    if (text)
        LocalFree(text);
    while (!message.empty()
           && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '
               || message.back() == L'.'))
        message.pop_back();
    std::replace(message.begin(), message.end(), L'\n', L' ');
    std::replace(message.begin(), message.end(), L'\r', L' ');
    // Wine without a display fails with no error at all.
    if (code == 0 || message.empty())
        return "no display (error " + std::to_string(code) + ")";
    return narrow(message) + " (error " + std::to_string(code) + ")";
}

void placeForm(TControl::Peer& peer)
{
    const auto& form = static_cast<const TForm&>(peer.control);
    const DWORD style = formStyle(form.BorderStyle(), form.BorderIcons(), peer.owned);
    RECT frame{0, 0, scaled(peer.width), scaled(peer.height)};
    AdjustWindowRectEx(&frame, style, FALSE, formExStyle);
    SetWindowPos(peer.window, nullptr, scaled(peer.left), scaled(peer.top),
                 frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void setOwner(TForm& form, HWND owner)
{
    SetWindowLongPtrW(form.peer().window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    form.peer().owned = owner != nullptr;
    restyle(form);
}

void hideForm(TForm& form)
{
    endPresses(form);
    ShowWindow(form.peer().window, SW_HIDE);
}

void focusFirst(HWND window)
{
    TForm* form = formOf(window);
    if (!form)
        return;
    HWND first = firstTabStop(*form);
    SetFocus(first ? first : window);
}

} // namespace win32

using win32::scaled;
using win32::unscaled;

TForm::TForm() : TWinControl(nullptr)
{
    win32::ensureSystem();
    auto peer = std::make_unique<Peer>(Peer::Kind::Form, *this);
    peer->window = CreateWindowExW(win32::formExStyle, win32::formClass, L"",
                                   win32::formStyle(borderStyle_, borderIcons_, false), 0, 0, 0, 0,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Without a display, Wine fails here and says nothing.
    if (!peer->window)
        throw EStartupError("cannot create a window: " + win32::lastError());
    win32::registerWindow(peer->window, *this);
    setPeer(std::move(peer));
    win32::allForms().push_back(this);
    win32::applyFont(*this);
    win32::placeForm(this->peer());
}

TForm::~TForm()
{
    auto& forms = win32::allForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

String TForm::Caption() const
{
    return peer().caption;
}

void TForm::SetCaption(const String& value)
{
    peer().caption = value;
    SetWindowTextW(peer().window, win32::wide(value).c_str());
}

void TForm::SetClientWidth(int value)
{
    peer().width = value;
    win32::placeForm(peer());
}

void TForm::SetClientHeight(int value)
{
    peer().height = value;
    win32::placeForm(peer());
}

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    borderStyle_ = value;
    win32::restyle(*this);
}

void TForm::SetBorderIcons(TBorderIcons value)
{
    borderIcons_ = value;
    win32::restyle(*this);
}

void TForm::SetColor(TColor value)
{
    peer().color = value;
    InvalidateRect(peer().window, nullptr, TRUE);
}

void TForm::Show()
{
    Peer& p = peer();
    if (!p.placed) {
        // The first showing keeps the frame inside its monitor's work area.
        p.placed = true;
        RECT frame{};
        GetWindowRect(p.window, &frame);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(
                MonitorFromPoint(POINT{frame.left, frame.top}, MONITOR_DEFAULTTONEAREST),
                &monitor)) {
            const TRect area{monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right,
                             monitor.rcWork.bottom};
            const TRect kept =
                keptInside(TRect{frame.left, frame.top, frame.right, frame.bottom}, area);
            if (kept.Left != frame.left || kept.Top != frame.top) {
                SetWindowPos(p.window, nullptr, kept.Left, kept.Top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                p.left = unscaled(kept.Left);
                p.top = unscaled(kept.Top);
            }
        }
    }
    ShowWindow(p.window, SW_SHOW);
    // A window newly shown comes up on top; one already shown is brought there.
    SetForegroundWindow(p.window);
}

int TForm::ShowModal()
{
    Peer& p = peer();
    if (modal_ || IsWindowVisible(p.window))
        return mrNone;

    // Owned by the main form, it stays above it.
    TForm* main = Application ? Application->MainForm() : nullptr;
    HWND owner = main && main != this ? main->peer().window : nullptr;
    if (owner != GetWindow(p.window, GW_OWNER))
        win32::setOwner(*this, owner);

    // The other forms take no input meanwhile.
    std::vector<HWND> disabled;
    for (TForm* form : win32::allForms()) {
        HWND window = form->peer().window;
        if (form != this && IsWindowVisible(window) && IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            disabled.push_back(window);
        }
    }

    modalResult_ = mrNone;
    modal_ = true;
    try {
        Show();
        win32::runLoop([this] {
            return modalResult_ != mrNone || (Application && Application->Terminated());
        });
    } catch (...) {
        handleException();
    }
    modal_ = false;
    // The others come back first: hiding an active window activates another, which must be
    // ours and enabled, or the activation goes to another program.
    for (HWND window : disabled) {
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    }
    win32::hideForm(*this);
    if (owner && IsWindowVisible(owner))
        SetForegroundWindow(owner);
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::SetModalResult(int value)
{
    modalResult_ = value;
    // Wakes the modal loop, which looks at the result after each message.
    if (modal_ && value != mrNone)
        PostMessageW(peer().window, WM_NULL, 0, 0);
}

void TForm::Close()
{
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (Application && Application->MainForm() == this) {
        // A window blocked by a modal one takes no input, a close request included.
        if (win32::anyModal())
            return;
        Application->Terminate();
    }
    win32::hideForm(*this);
}

void TForm::ArrangeTabOrder()
{
    win32::arrange(*this);
}

} // namespace vcl
