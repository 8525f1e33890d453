#pragma once

// What the Windows tests share for finding and reading windows: their texts and classes in
// UTF-8, a client area on the screen, a child window by class and text, and a wait that
// polls against a deadline (nothing is timed).

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>

namespace win32_test {

inline std::string utf8(const std::wstring& text)
{
    std::string out(text.size() * 4, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return out;
}

inline std::string windowText(HWND w)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
    return utf8(text);
}

inline std::string className(HWND w)
{
    wchar_t name[64] = {};
    GetClassNameW(w, name, 64);
    return utf8(name);
}

inline RECT clientOnScreen(HWND w)
{
    RECT r{};
    GetClientRect(w, &r);
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A child window of `parent`, at any depth, of that class (in any case, as the system takes
// class names) and text; or null.
inline HWND childWindow(HWND parent, const std::string& windowClass, const std::string& text)
{
    struct Search {
        std::string windowClass;
        std::string text;
        HWND found = nullptr;
    } search{windowClass, text};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, className(w).c_str(), -1,
                               s.windowClass.c_str(), -1)
                    != CSTR_EQUAL
                || windowText(w) != s.text)
                return TRUE;
            s.found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls `done` until it holds, for at most a minute, taking this thread's messages meanwhile.
inline bool until(const std::function<bool()>& done)
{
    for (int turn = 0; turn < 1200; ++turn) {
        if (done())
            return true;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(50);
    }
    return done();
}

} // namespace win32_test
