// The Windows program as the desktop around it sees it, from a process of its own under Wine's
// own desktop, whose taskbar shows what Windows would (tests/win32_desktop.sh): what the
// taskbar shows of it, and what a screen reader gets through MSAA. Each case starts
// vokrinta.exe (--program=PATH), works it with the messages a taskbar or a screen reader
// sends, and ends it by closing the question window, expecting exit status 0.
//
// Every wait polls against a deadline; nothing is timed.

#include "Win32Program.h"

#include <doctest/doctest.h>

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using win32_test::childWindow;
using win32_test::className;
using win32_test::Program;
using win32_test::until;
using win32_test::utf8;
using win32_test::windowText;

// mingw's liboleacc.a has IID_IAccessible as an import thunk, not the GUID itself.
constexpr GUID accessibleIid{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Clicks one of the program's buttons as the system does with its own: posted, so that a
// handler's modal loop holds nothing up here.
void clickButton(HWND form, const std::string& caption)
{
    HWND button = childWindow(form, "Button", caption);
    REQUIRE_MESSAGE(button != nullptr, "no button '" << caption << "'");
    PostMessageW(button, BM_CLICK, 0, 0);
}

// ---- the taskbar ---------------------------------------------------------------------------

// The windows of the program that have a button on the taskbar now. Wine's taskbar makes a
// button (an owner-drawn BUTTON whose id is the window it stands for, drawn with that window's
// title) for each top-level window, and shows those that Windows would show.
std::vector<std::pair<HWND, HWND>> taskbarButtons(const Program& program)
{
    std::vector<std::pair<HWND, HWND>> shown;
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray)
        return shown;
    for (HWND button = GetWindow(tray, GW_CHILD); button; button = GetWindow(button, GW_HWNDNEXT)) {
        auto* stands = reinterpret_cast<HWND>(GetWindowLongPtrW(button, GWLP_ID));
        if (IsWindowVisible(button) && stands && program.owns(stands))
            shown.emplace_back(button, stands);
    }
    return shown;
}

struct Seen {
    bool question;
    bool prompt;
    bool minimized;
};

} // namespace

TEST_CASE("the taskbar shows «Vokrinta» while the title bar shows «Вокринта», minimizes the "
          "program in front and brings it back as it was")
{
    Program program;
    HWND question = program.waitFor("Вокринта");
    REQUIRE(question != nullptr);

    // One button, the application's window's, which owns the question window.
    std::vector<std::pair<HWND, HWND>> buttons;
    REQUIRE(until([&] { return (buttons = taskbarButtons(program)).size() == 1; }));
    const auto [button, application] = buttons.front();
    CHECK(windowText(application) == "Vokrinta");
    CHECK(windowText(question) == "Вокринта");
    CHECK(GetWindow(question, GW_OWNER) == application);

    HWND prompt = nullptr;
    const auto seen = [&] {
        return Seen{IsWindowVisible(question) != FALSE,
                    prompt && IsWindowVisible(prompt) != FALSE, IsIconic(application) != FALSE};
    };
    const auto is = [&](Seen expected) {
        Seen now{};
        const bool reached = until([&] {
            now = seen();
            return now.question == expected.question && now.prompt == expected.prompt
                   && now.minimized == expected.minimized;
        });
        INFO("question window shown: " << now.question << ", prompt shown: " << now.prompt
                                       << ", minimized: " << now.minimized);
        CHECK(reached);
        return reached;
    };

    // The taskbar button of the program in front minimizes it, and brings it back; `front` is
    // the window that has the input then.
    const auto clickInFront = [&](HWND front, Seen shown) {
        CHECK(until([&] { return GetForegroundWindow() == front; }));
        PostMessageW(button, BM_CLICK, 0, 0);
        is({false, false, true});
        PostMessageW(button, BM_CLICK, 0, 0);
        is(shown);
        CHECK(until([&] { return GetForegroundWindow() == front; }));
    };

    // The question window's minimize box minimizes the program; its taskbar button brings it
    // back.
    PostMessageW(question, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    is({false, false, true});
    CHECK(taskbarButtons(program).size() == 1);
    PostMessageW(button, BM_CLICK, 0, 0);
    is({true, false, false});
    clickInFront(question, {true, false, false});

    // So does the modal prompt's, and the prompt comes back with the question window, still
    // modal over it.
    clickButton(question, "Узнать ответ");
    prompt = program.waitFor("Ответ");
    REQUIRE(prompt != nullptr);
    CHECK(taskbarButtons(program).size() == 1);
    PostMessageW(prompt, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    is({false, false, true});
    PostMessageW(button, BM_CLICK, 0, 0);
    is({true, true, false});
    CHECK_FALSE(IsWindowEnabled(question));
    CHECK(until([&] { return GetForegroundWindow() == prompt; }));
    clickInFront(prompt, {true, true, false});
    CHECK_FALSE(IsWindowEnabled(question));

    PostMessageW(prompt, WM_CLOSE, 0, 0);
    CHECK(until([&] { return !IsWindowVisible(prompt) && IsWindowEnabled(question); }));
    CHECK(program.close(question) == DWORD{0});
}

// ---- the command line ----------------------------------------------------------------------

TEST_CASE("arguments that the program does not read start it as usual")
{
    // What Explorer passes for a file dropped on the program or "Open with", an installer's
    // switch, and an empty argument.
    for (const wchar_t* arguments : {L"C:\\users\\Public\\notes.txt", L"/S", L"\"\"",
                                     L"\"C:\\users\\Public\\two words.txt\" --bogus -x"}) {
        INFO("arguments: " << utf8(arguments));
        Program program(arguments);
        HWND question = program.waitFor("Вокринта");
        REQUIRE(question != nullptr);
        CHECK(program.close(question) == DWORD{0});
    }
}

TEST_CASE("--help, /? and --version show their text in a message box titled as the application")
{
    const struct {
        const wchar_t* argument;
        const char* text;
    } cases[] = {
        {L"--help", "Usage: vokrinta [options]\nA one-question joke quiz\n\nOptions:\n"},
        {L"/?", "Usage: vokrinta [options]\n"},
        {L"-h", "Usage: vokrinta [options]\n"},
        {L"--version", "vokrinta "},
        // The arguments that are not read do not keep it from the one that is.
        {L"C:\\notes.txt /S --version", "vokrinta "},
    };
    for (const auto& c : cases) {
        INFO("arguments: " << utf8(c.argument));
        // Its standard output, where the text goes too.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE reader = nullptr, writer = nullptr;
        REQUIRE(CreatePipe(&reader, &writer, &inherited, 1 << 16));
        SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
        Program program(c.argument, writer);
        CloseHandle(writer);
        HWND box = program.waitFor("Vokrinta");
        REQUIRE(box != nullptr);
        CHECK(className(box) == "#32770");
        // In front, so that Enter or Esc closes it.
        CHECK(until([&] { return GetForegroundWindow() == box; }));
        // The box's text, as the static control that holds it has it.
        std::string shown;
        EnumChildWindows(
            box,
            [](HWND w, LPARAM out) -> BOOL {
                if (className(w) == "Static" && !windowText(w).empty())
                    *reinterpret_cast<std::string*>(out) += windowText(w);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&shown));
        INFO("the box says: " << shown);
        CHECK(shown.starts_with(c.text));
        // No window of the program's own comes with it.
        CHECK(program.window("Вокринта") == nullptr);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        CHECK(program.status() == DWORD{0});
        std::string written;
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(reader, chunk, sizeof chunk, &got, nullptr) && got > 0)
            written.append(chunk, got);
        CloseHandle(reader);
        INFO("its output: " << written);
        CHECK(written.starts_with(c.text));
    }
}

// ---- the title bar -------------------------------------------------------------------------

namespace {

// The part of a window's frame where a point hits `what` (HTCLOSE...), asked of the window
// itself along the middle row of its title bar; empty if nowhere.
RECT hitArea(HWND window, LRESULT what)
{
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const auto hits = [&](int x, int y) {
        return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == what;
    };
    RECT area{};
    const int middle = (frame.top + origin.y) / 2;
    for (int x = frame.left; x < frame.right; ++x) {
        if (!hits(x, middle))
            continue;
        if (IsRectEmpty(&area))
            area = {x, middle, x + 1, middle + 1};
        area.right = x + 1;
    }
    if (IsRectEmpty(&area))
        return area;
    const int x = (area.left + area.right) / 2;
    while (area.top > frame.top && hits(x, area.top - 1))
        --area.top;
    while (area.bottom < origin.y && hits(x, area.bottom))
        ++area.bottom;
    return area;
}

// What a rectangle of the screen shows, as ink (dark) or not, row by row.
std::vector<std::string> inkOnScreen(const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    std::vector<std::string> rows;
    const auto* pixels = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels + 4 * (y * width + x);
            row += (p[0] + p[1] + p[2]) / 3 < 96 ? '#' : '.';
        }
        rows.push_back(row);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rows;
}

// The ink's share that its mirror image, across the middle of the ink's own box, covers too:
// across the vertical axis, or the horizontal one.
double mirrored(const std::vector<std::string>& rows, bool acrossVertical)
{
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1, ink = 0;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            if (rows[y][x] != '#')
                continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
            ++ink;
        }
    }
    if (ink == 0)
        return 0;
    int matched = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int mx = acrossVertical ? left + right - x : x;
            const int my = acrossVertical ? y : top + bottom - y;
            matched += rows[y][x] == '#' && rows[my][mx] == '#';
        }
    }
    return static_cast<double>(matched) / ink;
}

} // namespace

TEST_CASE("the close box in the title bar shows a cross, drawn with the system's symbol font")
{
    Program program;
    HWND question = program.waitFor("Вокринта");
    REQUIRE(question != nullptr);
    SetCursorPos(1023, 0);
    REQUIRE(until([&] { return GetForegroundWindow() == question; }));
    const RECT box = hitArea(question, HTCLOSE);
    REQUIRE_FALSE(IsRectEmpty(&box));
    // The box's face inside its 2-pixel bevel, once the window has been drawn.
    const RECT face{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    std::vector<std::string> rows;
    until([&] {
        const std::vector<std::string> before = rows;
        rows = inkOnScreen(face);
        return rows == before && mirrored(rows, true) > 0;
    });
    std::string shown;
    for (const std::string& row : rows)
        shown += row + "\n";
    INFO("the close box, ink as #:\n" << shown);
    // A cross is its own mirror image both ways, as neither a letter nor a digit is.
    CHECK(mirrored(rows, true) >= 0.9);
    CHECK(mirrored(rows, false) >= 0.9);
    // ... and has ink at its middle, where a box or a circle has none.
    const std::size_t middle = rows.size() / 2;
    CHECK(rows[middle].find('#') != std::string::npos);
    CHECK(program.close(question) == DWORD{0});
}

// ---- the screen reader ---------------------------------------------------------------------

namespace {

// One object or simple element of the tree, as a screen reader reads it.
struct Element {
    std::string name;
    long role = 0;
    long state = 0;
    RECT location{};
    std::string action;
    IAccessible* parent = nullptr; // holds it, with its child id
    VARIANT child{};
};

std::string text(BSTR value)
{
    std::string out = value ? utf8(value) : std::string();
    SysFreeString(value);
    return out;
}

VARIANT self()
{
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = CHILDID_SELF;
    return id;
}

Element read(IAccessible* object, VARIANT child)
{
    Element e;
    e.parent = object;
    e.child = child;
    BSTR value = nullptr;
    if (SUCCEEDED(object->get_accName(child, &value)))
        e.name = text(value);
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(object->get_accRole(child, &role)) && role.vt == VT_I4)
        e.role = role.lVal;
    VARIANT state;
    VariantInit(&state);
    if (SUCCEEDED(object->get_accState(child, &state)) && state.vt == VT_I4)
        e.state = state.lVal;
    long left = 0, top = 0, width = 0, height = 0;
    if (SUCCEEDED(object->accLocation(&left, &top, &width, &height, child)))
        e.location = {left, top, left + width, top + height};
    value = nullptr;
    if (SUCCEEDED(object->get_accDefaultAction(child, &value)))
        e.action = text(value);
    return e;
}

// The tree below an object, as AccessibleChildren hands it out, depth first; the objects it
// meets are kept in `held` for the case's end.
void walk(IAccessible* object, std::vector<Element>& out, std::vector<IAccessible*>& held,
          int depth = 0)
{
    long count = 0;
    if (depth > 4 || FAILED(object->get_accChildCount(&count)) || count <= 0)
        return;
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    long obtained = 0;
    if (FAILED(AccessibleChildren(object, 0, count, children.data(), &obtained)))
        return;
    for (long i = 0; i < obtained; ++i) {
        VARIANT& child = children[static_cast<std::size_t>(i)];
        if (child.vt == VT_I4) {
            out.push_back(read(object, child));
        } else if (child.vt == VT_DISPATCH && child.pdispVal) {
            IAccessible* inner = nullptr;
            child.pdispVal->QueryInterface(accessibleIid, reinterpret_cast<void**>(&inner));
            child.pdispVal->Release();
            if (!inner)
                continue;
            held.push_back(inner);
            out.push_back(read(inner, self()));
            walk(inner, out, held, depth + 1);
        }
    }
}

// What a screen reader finds from a form's window.
struct Tree {
    IAccessible* root = nullptr;
    std::vector<Element> elements;
    std::vector<IAccessible*> held;

    explicit Tree(HWND form)
    {
        REQUIRE(SUCCEEDED(AccessibleObjectFromWindow(form, static_cast<DWORD>(OBJID_CLIENT),
                                                     accessibleIid,
                                                     reinterpret_cast<void**>(&root))));
        REQUIRE(root != nullptr);
        walk(root, elements, held);
    }
    ~Tree()
    {
        for (IAccessible* object : held)
            object->Release();
        root->Release();
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    const Element* find(const std::string& name, long role) const
    {
        for (const Element& e : elements) {
            if (e.name == name && (role == 0 || e.role == role))
                return &e;
        }
        return nullptr;
    }

    std::string listing() const
    {
        std::string all;
        for (const Element& e : elements)
            all += "'" + e.name + "' role " + std::to_string(e.role) + "; ";
        return all;
    }
};

int scaled(int layout)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(layout, dpi, 96);
}

// Where a control laid out at left, top with that size lies on the screen, in a form.
RECT laidOut(HWND form, int left, int top, int width, int height)
{
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    return {origin.x + scaled(left), origin.y + scaled(top), origin.x + scaled(left + width),
            origin.y + scaled(top + height)};
}

struct Com {
    Com() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Com() { CoUninitialize(); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
};

} // namespace

TEST_CASE("a screen reader finds the labels as static text and «Да» and «Нет» as push buttons "
          "that do what a click does")
{
    const Com com;
    Program program;
    HWND question = program.waitFor("Вокринта");
    REQUIRE(question != nullptr);
    // The pointer far from the prompt, so that «Да» stays at its laid-out place.
    SetCursorPos(1023, 767);

    {
        const Tree tree(question);
        INFO(tree.listing());
        for (const char* caption : {"Вокринта", "Сколько нужно спектрумистов,",
                                    "чтобы вкрутить одну лампочку"}) {
            INFO(caption);
            const Element* label = tree.find(caption, ROLE_SYSTEM_STATICTEXT);
            REQUIRE(label != nullptr);
            CHECK((label->state & STATE_SYSTEM_INVISIBLE) == 0);
            CHECK(label->action.empty());
        }
        // The system's own controls are there by their captions, with the system's objects.
        for (const char* caption : {"1", "2", "4", "8", "16", "Ответить", "Узнать ответ"}) {
            INFO(caption);
            CHECK(tree.find(caption, 0) != nullptr);
        }
        // The verdict's panel is hidden, and so is what it holds.
        const Element* verdict = tree.find("Label4", ROLE_SYSTEM_STATICTEXT);
        REQUIRE(verdict != nullptr);
        CHECK((verdict->state & STATE_SYSTEM_INVISIBLE) != 0);
    }

    clickButton(question, "Узнать ответ");
    HWND prompt = program.waitFor("Ответ");
    REQUIRE(prompt != nullptr);
    {
        const Tree tree(prompt);
        INFO(tree.listing());
        CHECK(tree.find("Узнать правильный ответ?", ROLE_SYSTEM_STATICTEXT) != nullptr);
        const Element* yes = tree.find("Да", ROLE_SYSTEM_PUSHBUTTON);
        const Element* no = tree.find("Нет", ROLE_SYSTEM_PUSHBUTTON);
        REQUIRE(yes != nullptr);
        REQUIRE(no != nullptr);
        const RECT yesPlace = laidOut(prompt, 40, 72, 57, 25);
        const RECT noPlace = laidOut(prompt, 112, 72, 57, 25);
        CHECK(EqualRect(&yes->location, &yesPlace));
        CHECK(EqualRect(&no->location, &noPlace));
        for (const Element* button : {yes, no}) {
            INFO(button->name);
            CHECK(button->action == "Нажать");
            CHECK((button->state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE
                                    | STATE_SYSTEM_PRESSED | STATE_SYSTEM_FOCUSABLE))
                  == 0);
        }
        // Nothing of them can be given the focus.
        CHECK(FAILED(yes->parent->accSelect(SELFLAG_TAKEFOCUS, yes->child)));

        // «Да»'s action comes first and changes nothing; «Нет»'s, queued after it, closes the
        // prompt, and the question window takes input again.
        CHECK(yes->parent->accDoDefaultAction(yes->child) == S_OK);
        CHECK(no->parent->accDoDefaultAction(no->child) == S_OK);
        CHECK(until([&] { return !IsWindowVisible(prompt) && IsWindowEnabled(question); }));
        const Element after = read(yes->parent, yes->child);
        CHECK(EqualRect(&after.location, &yesPlace));
        CHECK((after.state & STATE_SYSTEM_INVISIBLE) != 0);
        CHECK(program.window("Вокринта") == question);
    }
    CHECK(program.close(question) == DWORD{0});
}
