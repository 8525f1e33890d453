// The program's two forms on the Win32 port, under Wine on a display of the test's own
// (tests/win32_display.sh): loaded from the program's resources, laid out at the screen's
// scale, with their fonts, and worked by the dialog manager's keys and by the pointer's
// messages. Keys and pointer go in as the messages the system would send, through
// IsDialogMessage as the message loop passes them, so that neither a window manager nor a
// focus policy comes into it. The forms layer's behaviour on every port is the conformance
// suite's (tests/conformance/).
//
// The expected places and sizes are the layouts' (src/app/TFORM1, TFORM2) scaled to the
// screen's pixels per inch; ctest runs it at 96, where scaling changes nothing, and at 144.

#include "Program.h"
#include "Quiz.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Window.h"

#include <doctest/doctest.h>

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using vcl::win32::window;

// The program as main() starts it, once for every test case.
struct Program {
    int argc = 1;
    char name[20] = "win32_forms_test";
    char* argv[2] = {name, nullptr};
    vcl::TApplication application{argc, argv};
    Program() { startProgram(); }
};

Program& program()
{
    static Program started;
    return started;
}

int scaled(int layout)
{
    return MulDiv(layout, vcl::win32::screenDpi(), 96);
}

// A control's rectangle in its parent's client area: its window's, or where its parent draws it.
RECT placeOf(const vcl::TControl* control)
{
    return vcl::win32::bounds(control);
}

std::string utf8(const std::wstring& text)
{
    std::string out(static_cast<std::size_t>(text.size() * 4), '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return out;
}

std::wstring wide(const std::string& text)
{
    std::wstring out(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return out;
}

std::string windowText(HWND w)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
    return utf8(text);
}

// A label's text as the port must measure it: its widest line, and the height of a row (its
// font's).
struct TextSize {
    LONG widest = 0;
    LONG rowHeight = 0;
};

TextSize textSize(const vcl::TLabel* label)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, vcl::win32::font(label));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    TextSize size{0, metrics.tmHeight};
    for (const std::string& line : label->Lines()) {
        const std::wstring text = wide(line);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        size.widest = std::max(size.widest, extent.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

// A key pressed and released as the message loop hands it on: to the dialog manager of the
// form it is for, then to the window.
void press(vcl::TForm& form, UINT key)
{
    for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
        MSG msg{GetFocus(), message, key, message == WM_KEYDOWN ? 1 : 0xC0000001, 0, {}};
        if (!IsDialogMessageW(window(&form), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // What the key posted (its WM_CHAR) goes through the loop as it would.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(window(&form), &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
}

// The pointer's messages as the system sends them to the window under it, at laid-out
// coordinates of the control's own: a speed button's go to its form's window.
void pointer(const vcl::TControl* control, UINT message, int x, int y, WPARAM keys = 0)
{
    const RECT at = placeOf(control);
    SendMessageW(window(control->Parent()), message, keys,
                 MAKELPARAM(at.left + scaled(x), at.top + scaled(y)));
}

// Runs `during` inside the message loop that is about to run (ShowModal's, say).
void soon(std::function<void()> during)
{
    static std::function<void()> pending;
    pending = std::move(during);
    SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        auto run = std::move(pending);
        pending = nullptr;
        if (run)
            run();
    });
}

void showQuiz()
{
    program();
    Form1->Panel1->SetVisible(false);
    Form1->RadioButton1->SetChecked(true);
    Form1->Show();
    SetFocus(window(Form1->RadioButton1));
}

} // namespace

TEST_CASE("both forms come from the program's resources with their laid-out client areas")
{
    program();
    // The screen the run asked for (tests/win32_display.sh gives --expect-dpi=N).
    const std::wstring command = GetCommandLineW();
    const std::size_t asked = command.find(L"--expect-dpi=");
    CHECK(vcl::win32::screenDpi()
          == (asked == std::wstring::npos
                  ? 96
                  : std::wcstol(command.c_str() + asked + 13, nullptr, 10)));
    struct Row {
        vcl::TForm* form;
        const char* caption;
        int width;
        int height;
    };
    for (const Row& row : {Row{Form1, "Вокринта", 298, 249}, Row{Form2, "Ответ", 204, 135}}) {
        INFO(row.caption);
        HWND w = window(row.form);
        REQUIRE(w != nullptr);
        CHECK(windowText(w) == row.caption);
        RECT client{};
        GetClientRect(w, &client);
        CHECK(client.right == scaled(row.width));
        CHECK(client.bottom == scaled(row.height));
        CHECK(row.form->ClientWidth() == row.width);
        CHECK(row.form->ClientHeight() == row.height);
        // bsSingle with the system menu and a minimize box, no more.
        const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
        CHECK((style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX))
              == (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
        CHECK((style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) == 0);
        CHECK((GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0);
    }
    // The prompt stays above the question window, and the question window belongs to the
    // application's window, which alone has a taskbar entry: unowned, not a tool window, with
    // the application's title and, once a form shows, visible, with no size.
    CHECK(GetWindow(window(Form2), GW_OWNER) == window(Form1));
    HWND application = vcl::win32::applicationWindow();
    REQUIRE(application != nullptr);
    CHECK(GetWindow(window(Form1), GW_OWNER) == application);
    CHECK(GetWindow(application, GW_OWNER) == nullptr);
    CHECK((GetWindowLongPtrW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) == 0);
    CHECK(windowText(application) == vcl::Application->Title());
    CHECK(vcl::Application->Title() == "Vokrinta");
    Form1->Show();
    CHECK(IsWindowVisible(application));
    RECT frame{};
    GetWindowRect(application, &frame);
    CHECK(IsRectEmpty(&frame));
    Form1->Hide();
}

TEST_CASE("every control lies where its layout puts it, and labels take their text's size")
{
    program();
    struct Row {
        const char* name;
        int left;
        int top;
        int width; // -1: a label, sized by its text
        int height;
    };
    const Row quiz[] = {
        {"Label1", 8, 8, -1, -1},          {"Label2", 16, 56, -1, -1},
        {"Label3", 16, 80, -1, -1},        {"RadioButton1", 16, 112, 40, 17},
        {"RadioButton2", 16, 136, 40, 17}, {"RadioButton3", 16, 160, 40, 17},
        {"RadioButton4", 16, 184, 40, 17}, {"RadioButton5", 16, 208, 49, 17},
        {"Button1", 72, 200, 75, 25},      {"Button2", 152, 200, 75, 25},
        {"Panel1", 8, 8, 273, 225},        {"Label4", 0, 0, -1, -1},
        {"Button3", 192, 192, 75, 25},
    };
    const Row prompt[] = {
        {"Label1", 24, 32, -1, -1},
        {"SpeedButton1", 40, 72, 57, 25},
        {"SpeedButton2", 112, 72, 57, 25},
    };
    struct Form {
        vcl::TForm* form;
        const Row* begin;
        const Row* end;
    };
    for (const Form& f : {Form{Form1, std::begin(quiz), std::end(quiz)},
                          Form{Form2, std::begin(prompt), std::end(prompt)}}) {
        for (const Row* row = f.begin; row != f.end; ++row) {
            INFO(f.form->Name() << "." << row->name);
            const vcl::TControl* control = f.form->FindComponent(row->name);
            REQUIRE(control != nullptr);
            CHECK(control->Left() == row->left);
            CHECK(control->Top() == row->top);
            const RECT at = placeOf(control);
            CHECK(at.left == scaled(row->left));
            CHECK(at.top == scaled(row->top));
            if (row->width >= 0) {
                CHECK(control->Width() == row->width);
                CHECK(control->Height() == row->height);
                CHECK(at.right - at.left == scaled(row->width));
                CHECK(at.bottom - at.top == scaled(row->height));
                continue;
            }
            const auto* label = static_cast<const vcl::TLabel*>(control);
            const TextSize text = textSize(label);
            CHECK(text.widest > 0);
            CHECK(at.right - at.left == text.widest);
            CHECK(at.bottom - at.top == text.rowHeight * static_cast<LONG>(label->Lines().size()));
        }
    }
}

TEST_CASE("a control's font is its layout's, or its form's where the layout gives none")
{
    program();
    struct Row {
        vcl::TForm* form;
        const char* name;
        int height;
        const char* face; // as the layout names it
        BYTE charset;
    };
    const Row rows[] = {
        {Form1, "Label1", -27, "Comic Sans MS", RUSSIAN_CHARSET},
        {Form1, "Label2", -16, "MS Sans Serif", DEFAULT_CHARSET},
        {Form1, "RadioButton5", -19, "MS Sans Serif", DEFAULT_CHARSET},
        {Form1, "Button1", -11, "MS Sans Serif", DEFAULT_CHARSET}, // the form's
        {Form1, "Label4", -21, "Comic Sans MS", RUSSIAN_CHARSET},
        {Form1, "Button3", -11, "MS Sans Serif", DEFAULT_CHARSET}, // the form's, through the panel
        {Form2, "Label1", -13, "Comic Sans MS", RUSSIAN_CHARSET},
    };
    for (const Row& row : rows) {
        INFO(row.form->Name() << "." << row.name);
        const vcl::TControl* control = row.form->FindComponent(row.name);
        REQUIRE(control != nullptr);
        HFONT font = vcl::win32::font(control);
        REQUIRE(font != nullptr);
        LOGFONTW logical{};
        REQUIRE(GetObjectW(font, sizeof logical, &logical) == sizeof logical);
        // At 96 pixels per inch the layout's height; scaled, never above the layout's scale
        // (rounded toward zero) and at most a pixel below it, where the face's hinting would
        // widen its text faster than the layout.
        const int exact = std::abs(row.height) * vcl::win32::screenDpi() / 96;
        CHECK(logical.lfHeight < 0);
        CHECK(-logical.lfHeight <= exact);
        CHECK(-logical.lfHeight >= exact - (vcl::win32::screenDpi() == 96 ? 0 : 1));
        CHECK(logical.lfCharSet == row.charset);
        CHECK(logical.lfWeight == FW_NORMAL);
        const std::wstring face = vcl::win32::faceFor(row.face);
        CHECK(utf8(logical.lfFaceName) == utf8(face));
        // And the system really gives that face: the stand-in is there, or embedded.
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t got[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, got);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        CHECK(utf8(got) == utf8(face));
    }
    // The two faces of the layouts are the system's or their stand-ins.
    const std::string comic = utf8(vcl::win32::faceFor("Comic Sans MS"));
    CHECK((comic == "Comic Sans MS" || comic == "Comic Relief"));
    const std::string sans = utf8(vcl::win32::faceFor("MS Sans Serif"));
    const char* const sansFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                                     "Tahoma", "Arial"};
    CHECK(std::find(std::begin(sansFaces), std::end(sansFaces), sans) != std::end(sansFaces));
}

TEST_CASE("Enter on «Узнать» shows the verdict for the checked answer over the quiz, and Space "
          "on «Ну ладно» takes it away")
{
    showQuiz();
    Form1->RadioButton3->SetChecked(true);
    SetFocus(window(Form1->Button1));
    press(*Form1, VK_RETURN);
    REQUIRE(Form1->Panel1->Visible());
    CHECK(Form1->Label4->Caption()
          == std::string(*quiz::verdictFor({false, false, true, false, false})));
    CHECK(Form1->Label4->Lines().size() == 6);
    // The panel covers the quiz: it lies over every control of the form.
    HWND top = GetWindow(window(Form1), GW_CHILD);
    CHECK(top == window(Form1->Panel1));

    // The quiz is back, and the focus goes to its first control, the checked answer.
    SetFocus(window(Form1->Button3));
    press(*Form1, VK_SPACE);
    CHECK_FALSE(Form1->Panel1->Visible());
    CHECK(Form1->RadioButton3->Checked());
    CHECK(GetFocus() == window(Form1->RadioButton3));
}

// Rows, blanks and the ink of each row are the conformance suite's; here, the size the port
// gives a label of several lines is its text's, measured in its font at the screen's scale.
TEST_CASE("a label of several lines takes its text's size in its font")
{
    showQuiz();
    Form1->Panel1->SetVisible(true);
    vcl::TLabel* label = Form1->Label4;
    const struct {
        const char* name;
        const char* caption;
        std::size_t rows;
    } cases[] = {
        {"lines split at carriage returns", "Ответ неправильный.\rДва спектрумиста не \rсмогут", 3},
        {"trailing blanks make the widest line", "АМИГА\rАМИГА      ", 2},
        {"an empty line keeps its row", "верх\r\rниз", 3},
        {"a line wider than the panel is not wrapped",
         "спектрумисты, закручивающие лампочку, 4-х битные", 1},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        label->SetCaption(c.caption);
        REQUIRE(label->Lines().size() == c.rows);
        const TextSize text = textSize(label);
        const RECT at = placeOf(label);
        CHECK(at.right - at.left == text.widest);
        CHECK(at.bottom - at.top == text.rowHeight * static_cast<LONG>(c.rows));
    }
    Form1->Panel1->SetVisible(false);
}

// The rightmost column of `window`'s client area with ink in it in `rows` (a pixel nearer the
// text's colour than the face, so that a glyph's faint smoothed edge does not count), or -1.
LONG rightmostInk(HWND window, RECT rows)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    REQUIRE(copy != nullptr);
    HDC source = GetDC(window);
    HDC target = CreateCompatibleDC(source);
    HGDIOBJ old = SelectObject(target, copy);
    BitBlt(target, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
    GdiFlush();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const auto distance = [](DWORD pixel, COLORREF to) {
        // A DIB's pixel is 0x00RRGGBB; a COLORREF is 0x00BBGGRR.
        return std::abs(static_cast<int>((pixel >> 16) & 0xFF) - GetRValue(to))
               + std::abs(static_cast<int>((pixel >> 8) & 0xFF) - GetGValue(to))
               + std::abs(static_cast<int>(pixel & 0xFF) - GetBValue(to));
    };
    LONG right = -1;
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (LONG y = std::max(rows.top, 0L); y < std::min(rows.bottom, client.bottom); ++y) {
        for (LONG x = client.right - 1; x > right; --x) {
            const DWORD pixel = pixels[y * client.right + x];
            if (distance(pixel, text) < distance(pixel, face)) {
                right = x;
                break;
            }
        }
    }
    SelectObject(target, old);
    DeleteDC(target);
    ReleaseDC(window, source);
    DeleteObject(copy);
    return right;
}

// The five verdicts at the run's scale (ctest runs this at 96, 120, 144 and 192 pixels per
// inch): each line's ink ends inside the panel, which would cut it. The label is drawn
// further left for the reading, so that the panel's edge cuts nothing the reading needs.
TEST_CASE("every verdict's ink lies inside the panel at the screen's scale")
{
    showQuiz();
    Form1->Panel1->SetVisible(true);
    vcl::TLabel* label = Form1->Label4;
    const LONG panel = scaled(Form1->Panel1->Width());
    constexpr int shift = 40;
    // «Ну ладно» lies beside the last rows of the longest verdict.
    Form1->Button3->SetVisible(false);
    for (const quiz::Choice& choice : quiz::choices) {
        INFO("verdict for " << choice.caption << " at " << vcl::win32::screenDpi() << " dpi");
        label->SetCaption(vcl::String(choice.verdict));
        label->SetLeft(-shift);
        const LONG right = rightmostInk(window(Form1->Panel1), placeOf(label));
        REQUIRE(right >= 0);
        // Drawn at its place, the ink would end `scaled(shift)` further right.
        CHECK(right + scaled(shift) < panel);
        label->SetLeft(0);
    }
    Form1->Button3->SetVisible(true);
    Form1->Panel1->SetVisible(false);
}

TEST_CASE("«Да» jumps on every pointer movement over it and stays inside the prompt")
{
    program();
    Form2->Show();
    vcl::TSpeedButton* yes = Form2->SpeedButton1;
    const vcl::TSpeedButton* no = Form2->SpeedButton2;
    RECT client{};
    GetClientRect(window(Form2), &client);
    int moved = 0;
    for (int i = 0; i < 200; ++i) {
        const int left = yes->Left();
        const int top = yes->Top();
        // A point of «Да» that «Нет», which lies above it, does not cover. Landed wholly under
        // «Нет», it is out of the pointer's reach: the case puts it back.
        std::optional<POINT> free;
        for (int y = 0; y < yes->Height() && !free; ++y) {
            for (int x = 0; x < yes->Width() && !free; ++x) {
                const int atX = left + x - no->Left();
                const int atY = top + y - no->Top();
                if (atX < 0 || atX >= no->Width() || atY < 0 || atY >= no->Height())
                    free = POINT{x, y};
            }
        }
        if (!free) {
            yes->SetLeft(40);
            continue;
        }
        pointer(yes, WM_MOUSEMOVE, static_cast<int>(free->x), static_cast<int>(free->y));
        moved += yes->Left() != left || yes->Top() != top;
        CHECK(yes->Left() >= 0);
        CHECK(yes->Left() < 140);
        CHECK(yes->Top() >= 0);
        CHECK(yes->Top() < 100);
        const RECT at = placeOf(yes);
        CHECK(at.left == scaled(yes->Left()));
        CHECK(at.top == scaled(yes->Top()));
        CHECK(at.right <= client.right);
        CHECK(at.bottom <= client.bottom);
    }
    // Every draw may land where the last one did; nearly every one does not.
    CHECK(moved > 150);
    CHECK_FALSE(yes->Down());
    Form2->SetVisible(false);
}

// What the system sends every top-level window when the screen changes: the forms go back
// inside its work area as at their first showing, moved just enough; another setting's change
// leaves them where the user put them.
TEST_CASE("a change of the screen or of its work area keeps the shown forms inside it")
{
    showQuiz();
    const int left = Form1->Left();
    const int top = Form1->Top();
    HWND question = window(Form1);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    REQUIRE(GetMonitorInfoW(MonitorFromWindow(question, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT work = monitor.rcWork;
    struct Row {
        const char* what;
        UINT message;
        WPARAM wParam;
        bool kept;
    };
    for (const Row& row : {Row{"the display's size", WM_DISPLAYCHANGE, 32, true},
                           Row{"the work area", WM_SETTINGCHANGE, SPI_SETWORKAREA, true},
                           Row{"the wallpaper", WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, false}}) {
        INFO(std::string(row.what));
        // Dragged half out past the right edge, where it stays until the area changes.
        RECT frame{};
        GetWindowRect(question, &frame);
        const LONG width = frame.right - frame.left;
        const LONG out = work.right - width / 2;
        SetWindowPos(question, nullptr, out, work.top + 10, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        REQUIRE(Form1->Left() == MulDiv(out, 96, vcl::win32::screenDpi()));
        const LPARAM size = row.message == WM_DISPLAYCHANGE
                                ? MAKELPARAM(GetSystemMetrics(SM_CXSCREEN),
                                             GetSystemMetrics(SM_CYSCREEN))
                                : 0;
        // To each of the program's top-level windows, as the system's broadcast goes.
        struct Sent {
            UINT message;
            WPARAM wParam;
            LPARAM lParam;
        } sent{row.message, row.wParam, size};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM data) -> BOOL {
                const auto& m = *reinterpret_cast<const Sent*>(data);
                SendMessageW(w, m.message, m.wParam, m.lParam);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&sent));
        GetWindowRect(question, &frame);
        if (row.kept) {
            // Inside, and against the edge it was out past (laid-out pixels round to the
            // screen's).
            CHECK(frame.left >= work.left);
            CHECK(frame.right <= work.right);
            CHECK(frame.right > work.right - 3);
            CHECK(std::abs(frame.top - (work.top + 10)) <= 1);
            CHECK(scaled(Form1->Left()) == frame.left);
        } else {
            CHECK(frame.left == out);
        }
    }
    Form1->SetLeft(left);
    Form1->SetTop(top);
}

TEST_CASE("a key left for a hidden control does not stall the loop")
{
    showQuiz();
    // Space pressed on «Ну ладно» and not yet read when the panel went: the dialog manager,
    // given it, would search the form for the control's mnemonic round and round, never
    // coming back to the hidden control it started from.
    PostMessageW(window(Form1->Button3), WM_CHAR, L' ', 1);
    soon([] { Form2->SetModalResult(vcl::mrOk); });
    CHECK(Form2->ShowModal() == vcl::mrOk);
}

// A start without a screen reader is spared MSAA and COM: the port's DLLs for them are
// delay-loaded (src/vcl/win32/DelayLoad.cmake), so that this program, linked as the
// program is, imports none of them at its start, and the tests below find them all the same.
TEST_CASE("MSAA's and COM's DLLs are not among those loaded at the start")
{
    const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    REQUIRE(imports.VirtualAddress != 0);
    bool user32 = false;
    for (const auto* import =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         import->Name != 0; ++import) {
        const char* dll = reinterpret_cast<const char*>(base + import->Name);
        INFO("imports " << std::string(dll));
        for (const char* late : {"oleacc.dll", "ole32.dll", "oleaut32.dll"})
            CHECK(lstrcmpiA(dll, late) != 0);
        user32 = user32 || lstrcmpiA(dll, "user32.dll") == 0;
    }
    CHECK(user32);
}

// What a screen reader in another process reads is the desktop test's (win32_desktop_test);
// here, in the program's own process, the object of a form that goes.
TEST_CASE("a screen reader's object of a form follows its controls, and once the form is gone "
          "answers CO_E_OBJNOTCONNECTED")
{
    program();
    // mingw's liboleacc.a has IID_IAccessible as an import thunk, not the GUID itself.
    constexpr GUID accessibleIid{0x618736e0, 0x3c3d, 0x11cf,
                                 {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    REQUIRE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    auto prompt = std::make_unique<TForm2>();
    vcl::loadForm(*prompt, TForm2::formClass().bind(*prompt));
    prompt->Show();

    IAccessible* object = nullptr;
    REQUIRE(SUCCEEDED(AccessibleObjectFromWindow(window(prompt.get()),
                                                 static_cast<DWORD>(OBJID_CLIENT), accessibleIid,
                                                 reinterpret_cast<void**>(&object))));
    REQUIRE(object != nullptr);
    long count = 0;
    REQUIRE(object->get_accChildCount(&count) == S_OK);
    REQUIRE(count == 3);
    VARIANT children[3];
    long obtained = 0;
    REQUIRE(SUCCEEDED(AccessibleChildren(object, 0, count, children, &obtained)));
    REQUIRE(obtained == 3);
    // Label1, SpeedButton1, SpeedButton2: simple elements, by their ids.
    const VARIANT yes = children[1];
    REQUIRE(yes.vt == VT_I4);
    BSTR name = nullptr;
    REQUIRE(object->get_accName(yes, &name) == S_OK);
    CHECK(std::wstring(name) == L"Да");
    SysFreeString(name);

    // The place is the button's now, after a jump; so is the state, hidden.
    prompt->SpeedButton1->SetLeft(7);
    prompt->SpeedButton1->SetTop(9);
    long left = 0, top = 0, width = 0, height = 0;
    REQUIRE(object->accLocation(&left, &top, &width, &height, yes) == S_OK);
    POINT origin{0, 0};
    ClientToScreen(window(prompt.get()), &origin);
    CHECK(left == origin.x + scaled(7));
    CHECK(top == origin.y + scaled(9));
    CHECK(width == scaled(57));
    CHECK(height == scaled(25));
    prompt->SpeedButton1->SetVisible(false);
    VARIANT state;
    VariantInit(&state);
    REQUIRE(object->get_accState(yes, &state) == S_OK);
    CHECK((state.lVal & STATE_SYSTEM_INVISIBLE) != 0);

    prompt.reset();
    name = nullptr;
    CHECK(object->get_accName(yes, &name) == CO_E_OBJNOTCONNECTED);
    CHECK(object->get_accChildCount(&count) == CO_E_OBJNOTCONNECTED);
    CHECK(object->accDoDefaultAction(yes) == CO_E_OBJNOTCONNECTED);
    CHECK(object->accLocation(&left, &top, &width, &height, yes) == CO_E_OBJNOTCONNECTED);
    object->Release();
    CoUninitialize();
}
