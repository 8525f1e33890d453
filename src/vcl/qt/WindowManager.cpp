#include "WindowManager.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
// After Qt's headers: Xlib's macros (None, Bool, Status, ...) would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace vcl::qt {

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::size_t motifLength = 5;
constexpr std::uint32_t motifFunctionsGiven = 0x1; // flags: the functions field counts
constexpr std::uint32_t motifAllBut = 0x1;         // functions: all but the ones listed
constexpr std::uint32_t motifMove = 0x4;
constexpr std::uint32_t motifMinimize = 0x8;

struct X11Window {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t hints = XCB_ATOM_NONE;
};

std::optional<X11Window> x11Window(QWidget& widget)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !widget.windowHandle())
        return std::nullopt;
    X11Window w{x11->connection(), static_cast<xcb_window_t>(widget.winId()), XCB_ATOM_NONE};
    static const char name[] = "_MOTIF_WM_HINTS";
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(w.connection, 0, sizeof name - 1, name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(w.connection, cookie, nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    w.hints = reply->atom;
    return w;
}

std::vector<std::uint32_t> readHints(const X11Window& w)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(w.connection, 0, w.window, w.hints, w.hints, 0, motifLength);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(w.connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 0)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

void writeHints(const X11Window& w, const std::vector<std::uint32_t>& hints)
{
    if (hints.empty())
        xcb_delete_property(w.connection, w.window, w.hints);
    else
        xcb_change_property(w.connection, XCB_PROP_MODE_REPLACE, w.window, w.hints, w.hints, 32,
                            static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(w.connection);
}

} // namespace

std::vector<std::uint32_t> blockWindowFunctions(QWidget& window)
{
    const std::optional<X11Window> w = x11Window(window);
    if (!w)
        return {};
    const std::vector<std::uint32_t> saved = readHints(*w);
    std::vector<std::uint32_t> blocked = saved;
    blocked.resize(motifLength, 0);
    if (!(blocked[0] & motifFunctionsGiven)) {
        // No functions asked for means all of them.
        blocked[0] |= motifFunctionsGiven;
        blocked[1] = motifAllBut;
    }
    if (blocked[1] & motifAllBut)
        blocked[1] |= motifMove | motifMinimize;
    else
        blocked[1] &= ~(motifMove | motifMinimize);
    writeHints(*w, blocked);
    return saved;
}

void restoreWindowFunctions(QWidget& window, const std::vector<std::uint32_t>& saved)
{
    if (const std::optional<X11Window> w = x11Window(window))
        writeHints(*w, saved);
}

void writeLegacyTitle(QWidget& window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    const QWindow* handle = window.windowHandle();
    if (!display || !handle || !window.internalWinId())
        return;
    // The title as Qt gave it to the window system, without the "[*]" of a modified window.
    QByteArray title = handle->title().toUtf8();
    char* list[] = {title.data()};
    XTextProperty property{};
    // A positive result counts characters the locale's charsets lack, given as Xlib's default
    // character: as much of the title as the locale holds. A negative one is no title at all
    // (a locale Xlib does not know), and Qt's stays.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) < Success)
        return;
    XSetWMName(display, static_cast<::Window>(window.internalWinId()), &property);
    XFree(property.value);
    XFlush(display);
}

} // namespace vcl::qt
