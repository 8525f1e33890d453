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

#include "Win32Program.h"

#include <doctest/doctest.h>

#include <ole2.h>
#include <oleacc.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using win32_test::childWindow;
using win32_test::until;
using win32_test::utf8;
using win32_test::windowText;

// mingw's liboleacc.a has IID_IAccessible as an import thunk, not the GUID itself.
constexpr GUID accessibleIid{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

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

// The program, with the hook on its process before it runs.
class Program : public win32_test::Program {
public:
    Program() : win32_test::Program(L"", nullptr, true)
    {
        told.clear();
        hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, hooked, processId(), 0,
                                WINEVENT_OUTOFCONTEXT);
        resume();
        REQUIRE(hook_ != nullptr);
    }

    ~Program()
    {
        if (hook_)
            UnhookWinEvent(hook_);
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    HWINEVENTHOOK hook_ = nullptr;
};

HWND button(HWND form, const std::string& caption)
{
    HWND found = childWindow(form, "Button", caption);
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
    HWND panel = childWindow(question, "VclPanel", "");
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

    HWND panel = childWindow(question, "VclPanel", "");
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
