// What a screen reader is told of the Windows program, from a process of its own under Wine's
// own desktop (tests/win32_desktop.sh), as a screen reader would be: the events it follows,
// taken with an out-of-context WinEvent hook on the program's process from before its first
// window, and what MSAA says of the prompt and of the quiz under the verdict. Each case starts
// vokrinta.exe (--program=PATH), works it with the display's pointer (xdotool), the system's
// keyboard (SendInput) and the messages the system sends a clicked button, and ends it by
// closing the question window, expecting exit status 0.
//
// Wine queues an out-of-context event to the hook's thread as the program raises it, so once
// the program has ended every event it raised is in this thread's queue. Every wait polls
// against a deadline; nothing is timed.

#include <doctest/doctest.h>

#include <windows.h>

#include <ole2.h>
#include <oleacc.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// mingw's liboleacc.a has IID_IAccessible as an import thunk, not the GUID itself.
constexpr GUID accessibleIid{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

std::string utf8(const std::wstring& text)
{
    std::string out(text.size() * 4, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return out;
}

std::string windowText(HWND w)
{
    wchar_t text[256] = {};
    GetWindowTextW(w, text, 256);
    return utf8(text);
}

// Polls `done` until it holds, for at most a minute, taking the hook's events meanwhile.
bool until(const std::function<bool()>& done)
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

// ---- the events ----------------------------------------------------------------------------

// One event as the hook is told of it: what happened, to which object of which window.
struct Event {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
    friend auto operator<=>(const Event&, const Event&) = default;
};

std::map<Event, int> told;

void CALLBACK hooked(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                     DWORD)
{
    ++told[Event{event, window, object, child}];
}

int count(DWORD event, HWND window, LONG object, LONG child = CHILDID_SELF)
{
    const auto found = told.find(Event{event, window, object, child});
    return found == told.end() ? 0 : found->second;
}

// The program, started from the path the command line gives with the hook on its process
// before it runs, and ended by the test.
class Program {
public:
    Program()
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
        std::wstring line = L"\"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        told.clear();
        REQUIRE(CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED, nullptr, nullptr, &startup, &process_));
        hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, hooked, process_.dwProcessId, 0,
                                WINEVENT_OUTOFCONTEXT);
        ResumeThread(process_.hThread);
        CloseHandle(process_.hThread);
        REQUIRE(hook_ != nullptr);
    }

    ~Program()
    {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hProcess);
        if (hook_)
            UnhookWinEvent(hook_);
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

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

    HWND waitFor(const std::string& title) const
    {
        HWND found = nullptr;
        until([&] { return (found = window(title)) != nullptr; });
        return found;
    }

    // Closes the question window and returns the exit status, or nothing if it did not end;
    // then takes every event the program raised.
    std::optional<DWORD> close(HWND question)
    {
        PostMessageW(question, WM_CLOSE, 0, 0);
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
    HWINEVENTHOOK hook_ = nullptr;
};

// A child window of `parent` (at any depth) of that class and text.
HWND childWindow(HWND parent, const std::wstring& windowClass, const std::string& text)
{
    struct Search {
        std::wstring windowClass;
        std::string text;
        HWND found = nullptr;
    } search{windowClass, text};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (lstrcmpiW(name, s.windowClass.c_str()) != 0 || windowText(w) != s.text)
                return TRUE;
            s.found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND button(HWND form, const std::string& caption)
{
    HWND found = childWindow(form, L"Button", caption);
    REQUIRE_MESSAGE(found != nullptr, "no button '" << caption << "'");
    return found;
}

// Clicks one of the program's buttons as the system does with its own: posted, so that a
// handler's modal loop holds nothing up here.
void click(HWND form, const std::string& caption)
{
    PostMessageW(button(form, caption), BM_CLICK, 0, 0);
}

// ---- MSAA ----------------------------------------------------------------------------------

struct Com {
    Com() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Com() { CoUninitialize(); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
};

VARIANT childId(LONG id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// A window's client object, as a screen reader gets it.
class Client {
public:
    explicit Client(HWND window)
    {
        REQUIRE(SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                     accessibleIid,
                                                     reinterpret_cast<void**>(&object_))));
        REQUIRE(object_ != nullptr);
    }
    ~Client() { object_->Release(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::string name(LONG id = CHILDID_SELF) const
    {
        BSTR value = nullptr;
        if (FAILED(object_->get_accName(childId(id), &value)) || !value)
            return {};
        std::string out = utf8(value);
        SysFreeString(value);
        return out;
    }

    long role(LONG id = CHILDID_SELF) const { return number(&IAccessible::get_accRole, id); }
    long state(LONG id = CHILDID_SELF) const { return number(&IAccessible::get_accState, id); }

    RECT location(LONG id) const
    {
        long left = 0, top = 0, width = 0, height = 0;
        if (FAILED(object_->accLocation(&left, &top, &width, &height, childId(id))))
            return {};
        return {left, top, left + width, top + height};
    }

    // The id of the simple element of that name among the object's children.
    LONG element(const std::string& caption) const
    {
        long count = 0;
        REQUIRE(object_->get_accChildCount(&count) == S_OK);
        std::vector<VARIANT> children(static_cast<std::size_t>(count));
        long obtained = 0;
        REQUIRE(SUCCEEDED(AccessibleChildren(object_, 0, count, children.data(), &obtained)));
        LONG found = 0;
        for (long i = 0; i < obtained; ++i) {
            VARIANT& child = children[static_cast<std::size_t>(i)];
            if (child.vt == VT_I4 && !found && name(child.lVal) == caption)
                found = child.lVal;
            VariantClear(&child);
        }
        REQUIRE_MESSAGE(found != 0, "no element '" << caption << "'");
        return found;
    }

private:
    long number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), LONG id) const
    {
        VARIANT value;
        VariantInit(&value);
        if (FAILED((object_->*get)(childId(id), &value)) || value.vt != VT_I4)
            return -1;
        return value.lVal;
    }

    IAccessible* object_ = nullptr;
};

// ---- the pointer ---------------------------------------------------------------------------

POINT centre(const RECT& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// xdotool, run on the display the program is on (Wine starts a Unix program as it would a
// Windows one, with no handle to wait on), so that the pointer is the display's as a user's is.
// The system's own (SetCursorPos, SendInput) would not do under Wine's desktop: the X pointer
// takes it back, and a move is lost or comes twice.
void xdotool(const std::wstring& arguments)
{
    std::wstring line = L"/usr/bin/xdotool " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    REQUIRE_MESSAGE(CreateProcessW(L"Z:\\usr\\bin\\xdotool", line.data(), nullptr, nullptr,
                                   FALSE, 0, nullptr, nullptr, &startup, &started),
                    "cannot run /usr/bin/xdotool");
}

// The pointer moved to a point of the screen, once the system has it there.
void moveTo(POINT at)
{
    xdotool(L"mousemove " + std::to_wstring(at.x) + L" " + std::to_wstring(at.y));
    POINT now{};
    REQUIRE(until([&] { return GetCursorPos(&now) && now.x == at.x && now.y == at.y; }));
}

// The left button pressed or released where the pointer is; the case waits for what it does.
void leftButton(bool down)
{
    xdotool(down ? L"mousedown 1" : L"mouseup 1");
}

// A point of «Да» that «Нет», which lies above it, leaves free, if there is one.
std::optional<POINT> freePoint(const RECT& yes, const RECT& no)
{
    for (LONG y = yes.top; y < yes.bottom; y += 2) {
        for (LONG x = yes.left; x < yes.right; x += 2) {
            if (!PtInRect(&no, POINT{x, y}))
                return POINT{x, y};
        }
    }
    return std::nullopt;
}

} // namespace

TEST_CASE("a screen reader is told of the prompt's opening and closing, «Да»'s jumps, a speed "
          "button's press, the verdict and «Ну ладно»")
{
    const Com com;
    Program program;
    HWND question = program.waitFor("Вокринта");
    REQUIRE(question != nullptr);
    HWND panel = childWindow(question, L"VclPanel", "");
    REQUIRE(panel != nullptr);
    HWND answer = button(question, "Ответить");
    // The prompt's window is made when the prompt first opens, not at the start.
    CHECK(program.window("Ответ", false) == nullptr);
    // The pointer far from the prompt, so that «Да» stays at its laid-out place for now.
    moveTo({1023, 767});

    click(question, "Узнать ответ");
    HWND prompt = program.waitFor("Ответ");
    REQUIRE(prompt != nullptr);
    const Client promptObject(prompt);
    const LONG yes = promptObject.element("Да");
    const LONG no = promptObject.element("Нет");
    // A dialog's start, as the system's dialogs tell it, and the focus, which goes to the
    // prompt itself: none of its controls takes it.
    REQUIRE(until([&] { return count(EVENT_SYSTEM_DIALOGSTART, prompt, OBJID_WINDOW) == 1; }));
    CHECK(until([&] { return count(EVENT_OBJECT_FOCUS, prompt, OBJID_CLIENT) >= 1; }));
    // The laid-out place, given when the prompt was made.
    CHECK(until(
        [&] { return count(EVENT_OBJECT_LOCATIONCHANGE, prompt, OBJID_CLIENT, yes) == 1; }));

    // Ten jumps, each told once, though it sets Left and then Top.
    const RECT noPlace = promptObject.location(no);
    int jumps = 0;
    while (jumps < 10) {
        const RECT before = promptObject.location(yes);
        const std::optional<POINT> over = freePoint(before, noPlace);
        if (!over) {
            // Landed wholly under «Нет» (one draw in 14,000), it is out of the pointer's reach.
            MESSAGE("«Да» lies under «Нет» after " << jumps << " jumps");
            break;
        }
        moveTo(*over);
        RECT after{};
        REQUIRE(until([&] {
            after = promptObject.location(yes);
            return !EqualRect(&after, &before);
        }));
        ++jumps;
        INFO("jump " << jumps);
        REQUIRE(until([&] {
            return count(EVENT_OBJECT_LOCATIONCHANGE, prompt, OBJID_CLIENT, yes) == 1 + jumps;
        }));
    }
    REQUIRE(jumps >= 1);

    // «Нет» pressed, dragged off and back, and released: down, up, down and up, told each
    // time; the click closes the prompt, which ends the dialog.
    const RECT promptArea = [&] {
        RECT client{};
        GetClientRect(prompt, &client);
        MapWindowPoints(prompt, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return client;
    }();
    moveTo(centre(noPlace));
    leftButton(true);
    CHECK(until([&] { return (promptObject.state(no) & STATE_SYSTEM_PRESSED) != 0; }));
    CHECK(until([&] { return count(EVENT_OBJECT_STATECHANGE, prompt, OBJID_CLIENT, no) == 1; }));
    moveTo({centre(noPlace).x, (noPlace.bottom + promptArea.bottom) / 2});
    CHECK(until([&] { return (promptObject.state(no) & STATE_SYSTEM_PRESSED) == 0; }));
    CHECK(until([&] { return count(EVENT_OBJECT_STATECHANGE, prompt, OBJID_CLIENT, no) == 2; }));
    moveTo(centre(noPlace));
    CHECK(until([&] { return count(EVENT_OBJECT_STATECHANGE, prompt, OBJID_CLIENT, no) == 3; }));
    leftButton(false);
    CHECK(until([&] { return count(EVENT_OBJECT_STATECHANGE, prompt, OBJID_CLIENT, no) == 4; }));
    CHECK(until([&] { return !IsWindowVisible(prompt) && IsWindowEnabled(question); }));
    CHECK(until([&] { return count(EVENT_SYSTEM_DIALOGEND, prompt, OBJID_WINDOW) == 1; }));

    // The verdict: its caption, its new size, the panel shown; then the panel hidden.
    const Client panelObject(panel);
    const LONG verdict = panelObject.element("Label4");
    click(question, "Ответить");
    CHECK(until([&] { return count(EVENT_OBJECT_SHOW, panel, OBJID_CLIENT) == 1; }));
    CHECK(panelObject.name(verdict).starts_with("Ответ неправильный."));
    CHECK(until([&] {
        return count(EVENT_OBJECT_LOCATIONCHANGE, panel, OBJID_CLIENT, verdict) == 2;
    }));
    click(panel, "Ну ладно");
    CHECK(until([&] { return count(EVENT_OBJECT_HIDE, panel, OBJID_CLIENT) == 1; }));

    REQUIRE(program.close(question) == DWORD{0});

    // All told, each change once: the drawn controls' places when their forms' windows were
    // made (the layouts' captions and the verdict's hidden panel are there before any window
    // is, so they are nothing to tell of), then what the case did.
    struct Row {
        const char* what;
        Event event;
        int times;
    };
    const Row rows[] = {
        {"the prompt's dialog starts", {EVENT_SYSTEM_DIALOGSTART, prompt, OBJID_WINDOW, 0}, 1},
        {"the prompt's dialog ends", {EVENT_SYSTEM_DIALOGEND, prompt, OBJID_WINDOW, 0}, 1},
        {"«Да» laid out and jumping", {EVENT_OBJECT_LOCATIONCHANGE, prompt, OBJID_CLIENT, yes},
         1 + jumps},
        {"«Да» never pressed", {EVENT_OBJECT_STATECHANGE, prompt, OBJID_CLIENT, yes}, 0},
        {"«Нет» down, up, down, up", {EVENT_OBJECT_STATECHANGE, prompt, OBJID_CLIENT, no}, 4},
        {"«Нет» never moves", {EVENT_OBJECT_LOCATIONCHANGE, prompt, OBJID_CLIENT, no}, 1},
        {"the verdict's caption: the verdict",
         {EVENT_OBJECT_NAMECHANGE, panel, OBJID_CLIENT, verdict}, 1},
        {"the verdict's size: laid out, then the verdict's",
         {EVENT_OBJECT_LOCATIONCHANGE, panel, OBJID_CLIENT, verdict}, 2},
        {"the panel shown by «Ответить»", {EVENT_OBJECT_SHOW, panel, OBJID_CLIENT, 0}, 1},
        {"the panel hidden by «Ну ладно»", {EVENT_OBJECT_HIDE, panel, OBJID_CLIENT, 0}, 1},
        {"«Ответить» covered, then not", {EVENT_OBJECT_STATECHANGE, answer, OBJID_CLIENT, 0}, 2},
    };
    for (const Row& row : rows) {
        INFO(row.what);
        CHECK(count(row.event.event, row.event.window, row.event.object, row.event.child)
              == row.times);
    }
}

TEST_CASE("the prompt is a dialog named by its caption, and the quiz under the verdict is off "
          "screen but still takes the focus")
{
    const Com com;
    Program program;
    HWND question = program.waitFor("Вокринта");
    REQUIRE(question != nullptr);
    moveTo({1023, 767});
    {
        const Client questionObject(question);
        CHECK(questionObject.role() == ROLE_SYSTEM_CLIENT);
        CHECK(questionObject.name() == "Вокринта");
    }

    click(question, "Узнать ответ");
    HWND prompt = program.waitFor("Ответ");
    REQUIRE(prompt != nullptr);
    {
        const Client promptObject(prompt);
        CHECK(promptObject.role() == ROLE_SYSTEM_DIALOG);
        CHECK(promptObject.name() == "Ответ");
    }
    PostMessageW(prompt, WM_CLOSE, 0, 0);
    REQUIRE(until([&] { return !IsWindowVisible(prompt) && IsWindowEnabled(question); }));

    HWND panel = childWindow(question, L"VclPanel", "");
    REQUIRE(panel != nullptr);
    const Client form(question);
    const Client answer(button(question, "Ответить"));
    const Client first(button(question, "1"));
    const Client okay(button(question, "Ну ладно"));
    const Client panelObject(panel);
    const LONG heading = form.element("Сколько нужно спектрумистов,");
    const LONG verdict = panelObject.element("Label4");
    const auto offscreen = [](long state) { return (state & STATE_SYSTEM_OFFSCREEN) != 0; };

    // Nothing is covered yet, and what the hidden panel holds is invisible.
    CHECK_FALSE(offscreen(answer.state()));
    CHECK_FALSE(offscreen(first.state()));
    CHECK_FALSE(offscreen(form.state(heading)));
    CHECK((panelObject.state(verdict) & STATE_SYSTEM_INVISIBLE) != 0);

    click(question, "Ответить");
    REQUIRE(until([&] { return IsWindowVisible(panel) != FALSE; }));
    // The quiz is off screen, though neither hidden nor disabled: the focus still goes there.
    for (const long state : {answer.state(), first.state(), form.state(heading)}) {
        CHECK(offscreen(state));
        CHECK((state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE)) == 0);
    }
    CHECK((answer.state() & STATE_SYSTEM_FOCUSABLE) != 0);
    HWND answerWindow = button(question, "Ответить");
    const auto focus = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(question, nullptr), &info);
        return info.hwndFocus;
    };
    REQUIRE(until([&] { return GetForegroundWindow() == question; }));
    for (int key = 0; key < 12 && focus() != answerWindow; ++key) {
        HWND before = focus();
        INPUT tab[2] = {};
        tab[0].type = tab[1].type = INPUT_KEYBOARD;
        tab[0].ki.wVk = tab[1].ki.wVk = VK_TAB;
        tab[1].ki.dwFlags = KEYEVENTF_KEYUP;
        REQUIRE(SendInput(2, tab, sizeof(INPUT)) == 2);
        until([&] { return focus() != before; });
    }
    CHECK(focus() == answerWindow);
    CHECK((answer.state() & STATE_SYSTEM_FOCUSED) != 0);
    // What the panel shows is on screen.
    CHECK_FALSE(offscreen(okay.state()));
    CHECK_FALSE(offscreen(panelObject.state()));
    CHECK((panelObject.state(verdict) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0);

    click(panel, "Ну ладно");
    REQUIRE(until([&] { return !IsWindowVisible(panel); }));
    CHECK_FALSE(offscreen(answer.state()));
    CHECK_FALSE(offscreen(form.state(heading)));
    CHECK(program.close(question) == DWORD{0});
}
