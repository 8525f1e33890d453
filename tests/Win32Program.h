#pragma once

// The program under test in a process of its own, for the Windows tests that work it from
// outside as a user, a taskbar or a screen reader would: started from the path the test's
// command line gives (--program=PATH), found by its windows' titles, and ended by the test.

#include "Win32Windows.h"

#include <doctest/doctest.h>

#include <optional>
#include <string>

namespace win32_test {

class Program {
public:
    // With `arguments` as a command line has them (quoted where need be), and its standard
    // output `output` if one is given. A program started `suspended` runs once resume() is
    // called (a hook on its process may go in first).
    explicit Program(const std::wstring& arguments = L"", HANDLE output = nullptr,
                     bool suspended = false)
    {
        const std::wstring command = GetCommandLineW();
        const std::size_t at = command.find(L"--program=");
        REQUIRE_MESSAGE(at != std::wstring::npos, "give the program with --program=PATH");
        std::wstring path = command.substr(at + 10);
        path = path.substr(0, path.find(L' '));
        // A Unix path, as ctest gives it under Wine, is on Wine's drive Z:.
        if (path.starts_with(L"/")) {
            for (wchar_t& c : path)
                c = c == L'/' ? L'\\' : c;
            path = L"Z:" + path;
        }
        std::wstring line = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (output) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = output;
        }
        REQUIRE(CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, output != nullptr,
                               suspended ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup,
                               &process_));
        if (!suspended)
            resume();
    }

    ~Program()
    {
        if (process_.hThread)
            resume();
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hProcess);
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD processId() const { return process_.dwProcessId; }

    void resume()
    {
        ResumeThread(process_.hThread);
        CloseHandle(process_.hThread);
        process_.hThread = nullptr;
    }

    // The program's top-level window of that title (shown, or not), or null.
    HWND window(const std::string& title, bool shown = true) const
    {
        struct Search {
            DWORD process;
            std::string title;
            bool shown;
            HWND found = nullptr;
        } search{process_.dwProcessId, title, shown};
        EnumWindows(
            [](HWND w, LPARAM data) -> BOOL {
                auto& s = *reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner != s.process || (s.shown && !IsWindowVisible(w))
                    || windowText(w) != s.title)
                    return TRUE;
                s.found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // The shown window of that title, once there is one; null after a minute without.
    HWND waitFor(const std::string& title) const
    {
        HWND found = nullptr;
        until([&] { return (found = window(title)) != nullptr; });
        return found;
    }

    bool owns(HWND w) const
    {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        return owner == process_.dwProcessId;
    }

    // Closes the question window (or a message box) and returns the exit status, or nothing
    // if it did not end.
    std::optional<DWORD> close(HWND question)
    {
        PostMessageW(question, WM_CLOSE, 0, 0);
        return status();
    }

    // The exit status, once the program has ended by itself; nothing if it did not. What it
    // sent this thread before it ended (an out-of-context hook's events) is taken first.
    std::optional<DWORD> status()
    {
        if (WaitForSingleObject(process_.hProcess, 60000) != WAIT_OBJECT_0)
            return std::nullopt;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        return status;
    }

private:
    PROCESS_INFORMATION process_{};
};

} // namespace win32_test
