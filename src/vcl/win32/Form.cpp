// Forms as top-level windows, and the message loop they share with the application.
//
// Keyboard navigation is the dialog manager's: IsDialogMessage, for the form a message is for,
// moves the focus with Tab and Shift+Tab in z-order and with the arrows in a group of radio
// buttons, enters panels (WS_EX_CONTROLPARENT), and turns Enter and Esc into IDOK and IDCANCEL.
// arrangeTabOrder therefore makes each parent's z-order its tab order.

#include "Peers.h"

#include "Application.h"
#include "Button.h"
#include "Form.h"
#include "Panel.h"
#include "RadioButton.h"

#include <algorithm>
#include <utility>

namespace vcl::win32 {

namespace {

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

// The control's window if it is made, without making it.
HWND windowOf(const TControl& control)
{
    const auto* peer = dynamic_cast<const WindowHolder*>(&control.peer());
    return peer ? peer->window : nullptr;
}

bool isFocusable(HWND window)
{
    return window && IsWindowVisible(window) && IsWindowEnabled(window);
}

// The first control of `parent` in tab order that takes the focus with Tab, or null.
HWND firstTabStop(const TWinControl& parent)
{
    for (TWinControl* child : parent.TabOrderedControls()) {
        HWND window = windowOf(*child);
        if (!isFocusable(window))
            continue;
        if (dynamic_cast<TPanel*>(child)) {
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
// tab order, then the rest. Tab goes round in a circle, so panels that come last in their
// parent's tab order, as a covering panel does, keep it exactly. Labels and speed buttons
// have no window, so they are in neither.
std::vector<TControl*> arrangedOrder(const TWinControl& parent)
{
    const std::vector<TWinControl*> tabOrdered = parent.TabOrderedControls();
    std::vector<TControl*> order;
    for (TWinControl* child : tabOrdered) {
        if (dynamic_cast<TPanel*>(child))
            order.push_back(child);
    }
    for (TWinControl* child : tabOrdered) {
        if (!dynamic_cast<TPanel*>(child))
            order.push_back(child);
    }
    const auto& controls = parent.Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        if (std::find(order.begin(), order.end(), it->get()) == order.end())
            order.push_back(it->get());
    }
    return order;
}

// The first radio button of a run, and every other control, starts a group for the arrow keys.
// `each` gets the controls with a window of their own (made or not) in arrangedOrder's order,
// each with whether it starts a group.
template <class Each>
void forArranged(const TWinControl& parent, Each each)
{
    bool afterRadio = false;
    for (TControl* child : arrangedOrder(parent)) {
        auto* peer = dynamic_cast<WindowHolder*>(&child->peer());
        if (!peer)
            continue;
        const bool radio = dynamic_cast<TRadioButton*>(child) != nullptr;
        each(*peer, !radio || !afterRadio);
        afterRadio = radio;
    }
}

// Puts the windows of each parent's controls in that order, and sets their groups; what is in
// place already is left as it is.
void arrange(TWinControl& parent)
{
    HWND after = HWND_TOP;
    forArranged(parent, [&after](WindowHolder& peer, bool group) {
        HWND window = peer.window;
        if (!window)
            return;
        if (GetWindow(window, GW_HWNDPREV) != (after == HWND_TOP ? nullptr : after))
            SetWindowPos(window, after, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        after = window;
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        const LONG_PTR grouped = group ? style | WS_GROUP : style & ~static_cast<LONG_PTR>(WS_GROUP);
        if (grouped != style)
            SetWindowLongPtrW(window, GWL_STYLE, grouped);
    });
    for (const auto& child : parent.Controls()) {
        if (auto* panel = dynamic_cast<TPanel*>(child.get()))
            arrange(*panel);
    }
}

bool isUnplaced(const RECT& r)
{
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// Makes the windows of the parent's controls, in the order arrange() gives them (a child
// window is made below its siblings), and those of the controls in its panels.
// Assistive technology is told where the drawn controls are, as of a move, once the window
// that draws them is there to name them by.
void makeChildWindows(const TWinControl& parent, HWND window)
{
    forArranged(parent, [window](WindowHolder& peer, bool group) {
        if (!peer.window)
            makeControlWindow(peer, window, group);
    });
    if (auto* host = dynamic_cast<WindowHolder*>(&parent.peer())) {
        for (GraphicPeer* graphic : host->graphics) {
            if (!isUnplaced(graphic->bounds))
                locationChanged(*graphic);
        }
    }
    for (const auto& child : parent.Controls()) {
        if (const auto* panel = dynamic_cast<const TPanel*>(child.get()))
            makeChildWindows(*panel, windowOf(*panel));
    }
}

// Screen pixels to laid-out ones, rounded down or up (scaled() of the result then lies on
// the same side of `device`).
int unscaledDown(int device)
{
    const long long n = static_cast<long long>(device) * 96;
    const int dpi = screenDpi();
    return static_cast<int>(n >= 0 ? n / dpi : -((-n + dpi - 1) / dpi));
}

int unscaledUp(int device)
{
    return -unscaledDown(-device);
}

// Enter with a button focused clicks it, as Space does; Esc, and Enter elsewhere, do nothing.
void dialogKey(TForm& form, WORD id)
{
    if (id != IDOK)
        return;
    HWND focus = GetFocus();
    if (!focus || !IsChild(windowOf(form), focus))
        return;
    if (auto* button = dynamic_cast<TButton*>(control(focus)))
        fire(button->OnClick, button);
}

class FormPeer : public WindowPeer<port::FormPeer> {
public:
    explicit FormPeer(TForm& form) : WindowPeer(Kind::Form, form) { ensureSystem(); }

    TForm& form() const { return static_cast<TForm&>(control); }

    // The window, made with its controls' the first time it is needed: a form that is never
    // shown costs none, and each costs Wine's X11 driver dearly (a top-level one most).
    HWND handle()
    {
        if (!window)
            make();
        return window;
    }

    // The frame of a window of that style at the laid-out place, around the laid-out client
    // area, in the screen's pixels.
    RECT frame(DWORD style) const
    {
        RECT frame{0, 0, scaled(form().Width()), scaled(form().Height())};
        AdjustWindowRectEx(&frame, style, FALSE, formExStyle);
        OffsetRect(&frame, scaled(form().Left()) - frame.left, scaled(form().Top()) - frame.top);
        return frame;
    }

    // The window at its frame, and that frame drawn anew if its style changed.
    void place()
    {
        if (!window)
            return;
        const RECT at = frame(formStyle(form().BorderStyle(), form().BorderIcons(), owned));
        SetWindowPos(window, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                     SWP_NOZORDER | SWP_NOACTIVATE
                         | (std::exchange(restyled, false) ? SWP_FRAMECHANGED : 0));
    }

    void setBounds(int, int, int, int) override { place(); }

    void setText(const String& text) override
    {
        const bool renamed = text != caption;
        caption = text;
        if (!window)
            return;
        SetWindowTextW(window, wide(text).c_str());
        if (renamed)
            notifyClient(window, EVENT_OBJECT_NAMECHANGE);
    }

    void setVisible(bool visible) override
    {
        if (visible)
            show();
        else
            hide();
    }

    void setBorder(TFormBorderStyle, TBorderIcons) override { restyle(); }

    void setColor(TColor) override
    {
        if (window)
            InvalidateRect(window, nullptr, TRUE);
    }

    // The taskbar entry is the application window's.
    void setTaskbarTitle(const String&) override {}

    // A form owned by another stays above it; every other one belongs to the application's
    // window. None has a taskbar entry of its own.
    void setOwner(port::FormPeer* owner) override
    {
        owner_ = dynamic_cast<FormPeer*>(owner);
        owned = owner_ != nullptr;
        if (window) {
            HWND ownerWindow = owner_ ? owner_->handle() : applicationWindow();
            SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerWindow));
        }
        restyle();
    }

    std::optional<Placement> placement() override
    {
        // Where the window is, or where it will be made.
        RECT frame = window ? RECT{} : this->frame(style());
        if (window)
            GetWindowRect(window, &frame);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromPoint(POINT{frame.left, frame.top}, MONITOR_DEFAULTTONEAREST),
                             &monitor))
            return std::nullopt;
        // In laid-out pixels, the frame's size rounded up and the area rounded inward, so that
        // a frame kept inside the area is inside it on the screen too, at any scale.
        const RECT& work = monitor.rcWork;
        const int left = unscaled(frame.left);
        const int top = unscaled(frame.top);
        return Placement{{left, top, left + unscaledUp(frame.right - frame.left),
                          top + unscaledUp(frame.bottom - frame.top)},
                         {unscaledUp(work.left), unscaledUp(work.top), unscaledDown(work.right),
                          unscaledDown(work.bottom)}};
    }

    void show() override
    {
        handle();
        // The taskbar's entry comes with the first form the application shows. Before it: Wine's
        // taskbar looks again at which windows it shows only when a window is made, goes or is
        // activated, so the form's activation must find the application's window shown.
        HWND application = applicationWindow();
        if (application && !IsWindowVisible(application))
            ShowWindow(application, SW_SHOWNA);
        ShowWindow(window, SW_SHOW);
        // Shown modally, it is a dialog to a screen reader, which is told of it as of the
        // system's dialogs; the focus, which the system tells of, came with the activation.
        if (form().Modal() && !dialog_) {
            dialog_ = true;
            NotifyWinEvent(EVENT_SYSTEM_DIALOGSTART, window, OBJID_WINDOW, CHILDID_SELF);
        }
        // A window newly shown comes up on top; one already shown is brought there.
        SetForegroundWindow(window);
    }

    void hide() override
    {
        endPresses(form());
        if (window)
            ShowWindow(window, SW_HIDE);
        if (dialog_) {
            dialog_ = false;
            NotifyWinEvent(EVENT_SYSTEM_DIALOGEND, window, OBJID_WINDOW, CHILDID_SELF);
        }
    }

    void activate() override
    {
        if (window && IsWindowVisible(window))
            SetForegroundWindow(window);
    }

    void beginModal(port::FormPeer* over) override
    {
        // Owned by the form it is shown over, it stays above it.
        auto* overPeer = dynamic_cast<FormPeer*>(over);
        if (overPeer
            && (window ? overPeer->handle() != GetWindow(window, GW_OWNER) : overPeer != owner_))
            setOwner(over);
    }

    void endModal() override {}

    void setInert(bool on) override
    {
        if (on == inert || (on && window && !IsWindowEnabled(window)))
            return;
        inert = on;
        if (window)
            EnableWindow(window, !on);
    }

    void arrangeTabOrder() override
    {
        // A window not made yet is made in that order.
        if (!window)
            return;
        arrange(form());
        // The layout's place has been sent by now (see FormReader.cpp); a layout with none
        // leaves its style's new frame to this.
        if (restyled)
            place();
    }

private:
    // Told of as a dialog that started, and not yet as one that ended.
    bool dialog_ = false;
    // The form that owns it, if one does; else the application's window does.
    FormPeer* owner_ = nullptr;

    DWORD style() const { return formStyle(form().BorderStyle(), form().BorderIcons(), owned); }

    // Owned by its form or the application's window, it has no taskbar entry of its own; made
    // at its frame with its caption, and its controls' windows made in it where they lie.
    void make()
    {
        HWND ownerWindow = owner_ ? owner_->handle() : applicationWindow();
        const DWORD shape = style();
        const RECT at = frame(shape);
        window = CreateWindowExW(formExStyle, formClass, wide(caption).c_str(),
                                 shape | (inert || !enabled ? WS_DISABLED : 0), at.left, at.top,
                                 at.right - at.left, at.bottom - at.top, ownerWindow, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        // Without a display, Wine fails here and says nothing.
        if (!window)
            throw EStartupError("cannot create a window: " + lastError());
        registerWindow(window, *this);
        restyled = false;
        makeChildWindows(form(), window);
        arrange(form());
    }

    // The style, and with it the frame, which waits for the place while the layout loads.
    void restyle()
    {
        if (!window)
            return;
        const LONG_PTR visible = GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
        SetWindowLongPtrW(window, GWL_STYLE,
                          visible | formStyle(form().BorderStyle(), form().BorderIcons(), owned));
        restyled = true;
        if (!form().Loading())
            place();
    }

    // The style has changed since the frame was last placed.
    bool restyled = false;
};

LRESULT formMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TForm* form = formOf(window);
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    WindowHolder& peer = *holder(window);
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
        port::closeRequested(*form);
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
    case WM_SYSCOMMAND:
        // A form minimizes the application: the system hides every form with its window,
        // and the taskbar's entry brings them back as they were.
        if ((wParam & 0xFFF0) == SC_MINIMIZE && applicationWindow()) {
            minimizeApplication();
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGED: {
        // Moved by the user or the window manager: Left and Top follow.
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!(position->flags & SWP_NOMOVE) && !IsIconic(window)
            && (scaled(form->Left()) != position->x || scaled(form->Top()) != position->y))
            port::moved(*form,
                        scaled(form->Left()) != position->x ? unscaled(position->x) : form->Left(),
                        scaled(form->Top()) != position->y ? unscaled(position->y) : form->Top());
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

void makeWindows(const TControl& control)
{
    const TControl* form = &control;
    while (form->Parent())
        form = form->Parent();
    if (auto* peer = dynamic_cast<FormPeer*>(&form->peer()))
        peer->handle();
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

void focusFirst(HWND window)
{
    TForm* form = formOf(window);
    if (!form)
        return;
    HWND first = firstTabStop(*form);
    SetFocus(first ? first : window);
}

} // namespace vcl::win32

namespace vcl::port {

std::unique_ptr<FormPeer> createForm(TForm& form)
{
    return std::make_unique<win32::FormPeer>(form);
}

} // namespace vcl::port
