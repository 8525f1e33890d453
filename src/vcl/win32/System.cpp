// The process's side of the port: text conversion, screen scaling, the window classes, the
// fonts, and the resources the program carries.

#include "Peers.h"

#include <winver.h>

#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace vcl::win32 {

// Converts in two passes: a first call with no buffer returns the length in UTF-16 units, and a
// second call fills a string of that length. For example, "Вокринта" is 16 bytes of UTF-8 and 8
// UTF-16 units. Empty text returns before either call.
std::wstring wide(const String& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    return out;
}

// The same two-pass measuring and filling as wide, from UTF-16 back to UTF-8.
String narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    String out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

namespace {

// The process-wide state that makeSystem computes once; only the screen's DPI, 96 until measured.
struct System {
    int dpi = 96;
};

// Enumerates the families of that face that have the Russian character set. The callback marks
// `found` and returns 0, which stops the enumeration at the first match.
bool hasCyrillicFace(HDC dc, const wchar_t* face)
{
    LOGFONTW wanted{};
    wanted.lfCharSet = RUSSIAN_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(
        dc, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM out) -> int {
            *reinterpret_cast<bool*>(out) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// The program's icon, where it carries one, in the system's large and small sizes.
struct Icons {
    HICON largeIcon = nullptr;
    HICON smallIcon = nullptr;
};

// LoadImageW gives null when the program carries no MAINICON, and a class registered with null
// icons gets none.
Icons programIcons()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto load = [&](int width, int height) {
        return static_cast<HICON>(
            LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(width),
                       GetSystemMetrics(height), 0));
    };
    return {load(SM_CXICON, SM_CYICON), load(SM_CXSMICON, SM_CYSMICON)};
}

void registerClass(const wchar_t* name, WNDPROC proc, HBRUSH background, const Icons& icons,
                   UINT style = 0)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    windowClass.hIcon = icons.largeIcon;
    windowClass.hIconSm = icons.smallIcon;
    RegisterClassExW(&windowClass);
}

// The order matters: DPI awareness is set before the screen is asked, so LOGPIXELSY gives the real
// DPI rather than 96. The embedded fonts are registered before any class or font handle is made.
System makeSystem()
{
    // The port scales the layouts itself, so the system must not stretch its windows.
    SetProcessDPIAware();
    System system;
    HDC screen = GetDC(nullptr);
    if (screen) {
        system.dpi = GetDeviceCaps(screen, LOGPIXELSY);
        // A screen context that cannot be had, or that reports no DPI, leaves the layouts' own 96,
        // so scaled and unscaled leave values unchanged.
        if (system.dpi <= 0)
            system.dpi = 96;
        ReleaseDC(nullptr, screen);
    }
    // The fonts the program carries stand in for those a system lacks.
    registerEmbeddedFonts();
    // A class background may be a system colour index plus one instead of a brush handle; the
    // system then paints that colour.
    HBRUSH face = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    // The icon is the taskbar entry's and every form's, loaded once for both; a panel, a
    // child window, shows none.
    const Icons icons = programIcons();
    registerClass(applicationClass, applicationProc, nullptr, icons);
    // A form and a panel paint their whole face themselves, with the controls they draw.
    registerClass(formClass, formProc, face, icons);
    // No background brush, and a full repaint whenever the width or height changes, since the
    // panel paints all of its face.
    registerClass(panelClass, panelProc, nullptr, {}, CS_HREDRAW | CS_VREDRAW);
    return system;
}

// A function-local static, so the first caller runs makeSystem exactly once and later callers
// reuse the result; ensureSystem only forces that first call.
const System& system()
{
    static const System instance = makeSystem();
    return instance;
}

} // namespace

void ensureSystem()
{
    system();
}

int screenDpi()
{
    return system().dpi;
}

// MulDiv rounds to the nearest pixel. At 144 DPI, 11 becomes 16.5, rounded to 17, and unscaled(17)
// is 11.33, which gives 11 back.
int scaled(int layout)
{
    return MulDiv(layout, screenDpi(), 96);
}

int unscaled(int device)
{
    return MulDiv(device, 96, screenDpi());
}

// Gathers the names first and loads them after the enumeration. Only string-named RCDATA resources
// that begin with FONT_ are collected; integer IDs are skipped. AddFontMemResourceEx makes the
// fonts usable by this process alone, and the first one that yields no font throws.
void registerEmbeddedFonts()
{
    std::vector<std::wstring> names;
    EnumResourceNamesW(
        nullptr, reinterpret_cast<LPCWSTR>(RT_RCDATA),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) -> BOOL {
            if (!IS_INTRESOURCE(name) && std::wstring_view(name).starts_with(L"FONT_"))
                reinterpret_cast<std::vector<std::wstring>*>(out)->push_back(name);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    for (const std::wstring& name : names) {
        HRSRC found = FindResourceW(nullptr, name.c_str(), reinterpret_cast<LPCWSTR>(RT_RCDATA));
        HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
        void* data = loaded ? LockResource(loaded) : nullptr;
        DWORD fonts = 0;
        if (!data || !AddFontMemResourceEx(data, SizeofResource(nullptr, found), nullptr, &fonts)
            || fonts == 0)
            throw EStartupError("the embedded font " + narrow(name) + " cannot be loaded");
    }
}

std::wstring faceFor(const String& name)
{
    return wide(port::shownFace(name));
}

// Each part the parts leave unset keeps Font's default, except the name, which falls back to the
// shown face for "MS Sans Serif".
Font completed(const TFontParts& parts)
{
    Font font;
    font.name = parts.name.value_or(port::shownFace("MS Sans Serif"));
    if (parts.height)
        font.height = *parts.height;
    if (parts.style)
        font.style = *parts.style;
    if (parts.charset)
        font.charset = *parts.charset;
    if (parts.color)
        font.color = *parts.color;
    return font;
}

// Handles are cached by name, height, style bits and charset, and are never deleted. Colour is
// left out of the key because a GDI font has none, so two fonts that differ only in colour share
// one handle.
HFONT fontHandle(const Font& font)
{
    using Key = std::tuple<String, int, unsigned, TFontCharset>;
    static std::map<Key, HFONT> made;
    const Key key{font.name, font.height, font.style.bits(), font.charset};
    if (auto found = made.find(key); found != made.end())
        return found->second;
    const std::wstring face = wide(font.name);
    const auto create = [&](int height) {
        return CreateFontW(height, 0, 0, 0, font.style.testFlag(fsBold) ? FW_BOLD : FW_NORMAL,
                           font.style.testFlag(fsItalic), font.style.testFlag(fsUnderline),
                           font.style.testFlag(fsStrikeOut),
                           font.charset == russianCharset ? RUSSIAN_CHARSET : DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    };
    // The height for the screen is the forms layer's rule; the port measures for it.
    const int height = port::scaledFontHeight(font.height, screenDpi(), [&](int candidate) {
        HFONT measured = create(candidate);
        if (!measured)
            return 0;
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, measured);
        const std::wstring sample = wide(port::fontSample());
        SIZE size{};
        GetTextExtentPoint32W(dc, sample.c_str(), static_cast<int>(sample.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        DeleteObject(measured);
        return static_cast<int>(size.cx);
    });
    HFONT handle = create(height);
    // When the final font cannot be created, the stock GUI font is used and cached under the same
    // key, so the failure is not retried.
    if (!handle)
        handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    made.emplace(key, handle);
    return handle;
}

COLORREF systemColor(TColor color)
{
    // Only clBtnFace maps to the button face colour; every other TColor gives the window text
    // colour.
    return GetSysColor(color == TColor::clBtnFace ? COLOR_BTNFACE : COLOR_WINDOWTEXT);
}

HBRUSH faceBrush()
{
    return GetSysColorBrush(COLOR_BTNFACE);
}

} // namespace vcl::win32

namespace vcl {

namespace {

// The strings of the program's version block that VERSIONINFO has, as its Key=Value text.
std::optional<String> versionInfoText()
{
    // Starts at MAX_PATH and doubles while GetModuleFileNameW fills the whole buffer, which means
    // the path was cut short: 260, then 520, and so on.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
    if (size == 0)
        return std::nullopt;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return std::nullopt;

    void* value = nullptr;
    UINT length = 0;
    // The translation entry is a language WORD and a code-page WORD. Printed as eight hex digits,
    // they name the StringFileInfo subblock that holds the strings.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length)
        || length < 2 * sizeof(WORD))
        return std::nullopt;
    const auto* translation = static_cast<const WORD*>(value);
    wchar_t table[16];
    wsprintfW(table, L"%04x%04x", translation[0], translation[1]);

    String text;
    // A key the block lacks is skipped, so the text holds one "Key=Value" line for each key
    // present, in this order.
    for (const char* key :
         {"ProductName", "InternalName", "ProductVersion", "FileDescription", "AppId"}) {
        const std::wstring query =
            std::wstring(L"\\StringFileInfo\\") + table + L"\\" + win32::wide(key);
        if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value)
            continue;
        text += String(key) + "=" + win32::narrow(static_cast<const wchar_t*>(value)) + "\n";
    }
    return text;
}

} // namespace

} // namespace vcl

namespace vcl::port {

std::optional<String> resource(const String& name)
{
    // Only these two kinds of name are served: VERSIONINFO, and names beginning with forms/. Any
    // other name gives nothing.
    if (name == "VERSIONINFO")
        return versionInfoText();
    // The forms are RCDATA resources named after the form class: forms/TFORM1 is TFORM1.
    static constexpr std::string_view forms = "forms/";
    if (!name.starts_with(forms))
        return std::nullopt;
    const std::wstring resource = win32::wide(name.substr(forms.size()));
    HRSRC found = FindResourceW(nullptr, resource.c_str(), reinterpret_cast<LPCWSTR>(RT_RCDATA));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return std::nullopt;
    // The length comes from SizeofResource because RCDATA has no terminator.
    return String(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

// Every text of the forms is Russian, so a face counts only with the Cyrillic character set:
// Wine's raster "MS Sans Serif", say, has the Western one alone in a Western locale. Fonts of
// the process's own are not enumerated on Windows, so those are asked for by name.
bool hasFace(const String& name)
{
    // The system is set up first, so the embedded fonts are already registered when a face is
    // looked up.
    win32::ensureSystem();
    const std::wstring face = win32::wide(name);
    HDC screen = GetDC(nullptr);
    if (!screen)
        return false;
    bool found = win32::hasCyrillicFace(screen, face.c_str());
    // When enumeration does not find the face, a Russian-charset font is created by name. It
    // counts as found only if the system chose that very face (compared without regard to case)
    // with the Russian character set, rather than substituting another.
    if (!found) {
        HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, face.c_str());
        HGDIOBJ old = SelectObject(screen, font);
        wchar_t chosen[LF_FACESIZE] = {};
        GetTextFaceW(screen, LF_FACESIZE, chosen);
        found = lstrcmpiW(chosen, face.c_str()) == 0 && GetTextCharset(screen) == RUSSIAN_CHARSET;
        SelectObject(screen, old);
        DeleteObject(font);
    }
    ReleaseDC(nullptr, screen);
    return found;
}

} // namespace vcl::port
