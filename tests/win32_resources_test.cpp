// The Win32 resources a program carries (cmake/VclWin32Resources.cmake), read back by the
// program itself through the Windows API; in the cross build that is Wine's. The form files
// are RCDATA, byte for byte; the icon group MAINICON has 16, 32 and 48 px images of 32 bits
// with alpha, each of which Windows loads; the version block gives the expected numbers and
// strings. What is expected comes from win32_resources_expected.h, which tests/CMakeLists.txt
// writes for each build of this test.
//
// Tables of cases are loops over rows; each row's name is logged, so a failure names its row.

// Wide names throughout: RT_RCDATA and the rest are then LPCWSTR.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winver.h>

#include "win32_resources_expected.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Lists print as {a, b} in failure messages.
template <typename List>
doctest::String listString(const List& list)
{
    std::string out = "{";
    for (const auto& item : list) {
        if (out.size() > 1)
            out += ", ";
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::string>)
            out += item;
        else
            out += std::to_string(item);
    }
    out += "}";
    return out.c_str();
}

template <>
struct doctest::StringMaker<std::vector<std::string>> {
    static doctest::String convert(const std::vector<std::string>& list)
    {
        return listString(list);
    }
};
template <>
struct doctest::StringMaker<std::vector<unsigned>> {
    static doctest::String convert(const std::vector<unsigned>& list) { return listString(list); }
};
template <>
struct doctest::StringMaker<std::array<unsigned, 4>> {
    static doctest::String convert(const std::array<unsigned, 4>& list) { return listString(list); }
};

namespace {

// UTF-16 from Windows as UTF-8, so that failures print readably; a lone surrogate becomes
// U+FFFD, so it shows as a difference rather than vanishing.
std::string utf8(std::wstring_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()
            && static_cast<char16_t>(text[i + 1]) >= 0xDC00
            && static_cast<char16_t>(text[i + 1]) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string name(const wchar_t* resource)
{
    if (IS_INTRESOURCE(resource)) {
        // Appended, not "#" + a temporary: at -O3 GCC 12 warns (-Wrestrict) of an overlap
        // that cannot happen in the string that operator+ builds.
        std::string text = "#";
        text += std::to_string(reinterpret_cast<std::uintptr_t>(resource));
        return text;
    }
    return utf8(resource);
}

// The bytes of this program's resource NAME of TYPE, or nothing when it has none.
std::optional<std::string_view> resource(const wchar_t* name, const wchar_t* type)
{
    HRSRC found = FindResourceW(nullptr, name, type);
    if (!found)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const DWORD size = SizeofResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return std::nullopt;
    return std::string_view(static_cast<const char*>(data), size);
}

// The names of this program's resources of TYPE, as "NAME" or "#number".
std::vector<std::string> names(const wchar_t* type)
{
    std::vector<std::string> out;
    EnumResourceNamesW(
        nullptr, type,
        [](HMODULE, LPCWSTR, LPWSTR resourceName, LONG_PTR list) -> BOOL {
            reinterpret_cast<std::vector<std::string>*>(list)->push_back(name(resourceName));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&out));
    std::sort(out.begin(), out.end());
    return out;
}

// Little-endian fields of resource data.
template <typename T>
T field(std::string_view data, std::size_t offset)
{
    T value{};
    REQUIRE(offset + sizeof value <= data.size());
    std::memcpy(&value, data.data() + offset, sizeof value);
    return value;
}

struct IconSize {
    LONG width = 0;
    LONG height = 0;
    bool colour = false;
};

IconSize sizeOf(HICON icon)
{
    IconSize size;
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return size;
    BITMAP bitmap{};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
        size = {bitmap.bmWidth, bitmap.bmHeight, true};
    } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bitmap, &bitmap)) {
        size = {bitmap.bmWidth, bitmap.bmHeight / 2, false}; // AND mask over XOR mask
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

std::string hex4(unsigned value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        out[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return out;
}

} // namespace

TEST_CASE("the form files are RCDATA resources named after them, byte for byte")
{
    std::vector<std::string> expectedNames;
    for (const auto& form : expected::forms) {
        INFO("form " << name(form.name));
        expectedNames.push_back(name(form.name));
        // The expectation was read from the file: an empty one would prove nothing.
        REQUIRE(form.bytes.size() > 0);
        const auto data = resource(form.name, RT_RCDATA);
        REQUIRE(data.has_value());
        CHECK(data->size() == form.bytes.size());
        const std::size_t common = std::min(data->size(), form.bytes.size());
        const auto [got, want] = std::mismatch(
            data->begin(), data->begin() + static_cast<std::ptrdiff_t>(common), form.bytes.begin());
        const std::ptrdiff_t firstDifference =
            got == data->begin() + static_cast<std::ptrdiff_t>(common) ? -1 : got - data->begin();
        CHECK(firstDifference == -1);
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    CHECK(names(RT_RCDATA) == expectedNames);
}

TEST_CASE("the icon group MAINICON has 16, 32 and 48 px images, 32 bits with alpha")
{
    REQUIRE(names(RT_GROUP_ICON) == std::vector<std::string>{"MAINICON"});
    const auto group = resource(L"MAINICON", RT_GROUP_ICON);
    REQUIRE(group.has_value());

    // GRPICONDIR: idReserved, idType (1, an icon), idCount; then GRPICONDIRENTRY each:
    // bWidth, bHeight, bColorCount, bReserved, wPlanes, wBitCount, dwBytesInRes, nId.
    constexpr std::size_t header = 6;
    constexpr std::size_t entrySize = 14;
    CHECK(field<std::uint16_t>(*group, 0) == 0);
    CHECK(field<std::uint16_t>(*group, 2) == 1);
    const std::uint16_t count = field<std::uint16_t>(*group, 4);
    REQUIRE(count == 3);
    REQUIRE(group->size() == header + count * entrySize);

    std::vector<unsigned> widths;
    for (std::size_t i = 0; i < count; ++i)
        widths.push_back(field<std::uint8_t>(*group, header + i * entrySize));
    std::sort(widths.begin(), widths.end());
    CHECK(widths == std::vector<unsigned>{16, 32, 48});

    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = header + i * entrySize;
        const int size = field<std::uint8_t>(*group, entry);
        INFO("image " << i + 1 << ", " << size << " px");
        CHECK(field<std::uint8_t>(*group, entry + 1) == size); // height
        CHECK(field<std::uint8_t>(*group, entry + 2) == 0);    // no palette
        CHECK(field<std::uint16_t>(*group, entry + 4) == 1);   // planes
        CHECK(field<std::uint16_t>(*group, entry + 6) == 32);  // bits a pixel
        const auto bytes = field<std::uint32_t>(*group, entry + 8);
        const auto id = field<std::uint16_t>(*group, entry + 12);

        const auto image = resource(MAKEINTRESOURCEW(id), RT_ICON);
        REQUIRE(image.has_value());
        CHECK(image->size() == bytes);

        // A DIB: BITMAPINFOHEADER, the colour image (height twice the icon's, for the AND
        // mask that follows it), BGRA bottom-up, then the AND mask of 1 bit a pixel.
        const auto rows = static_cast<std::size_t>(size);
        const std::size_t maskRow = (rows + 31) / 32 * 4;
        CHECK(field<std::uint32_t>(*image, 0) == sizeof(BITMAPINFOHEADER));
        CHECK(field<std::int32_t>(*image, 4) == size);
        CHECK(field<std::int32_t>(*image, 8) == 2 * size);
        CHECK(field<std::uint16_t>(*image, 12) == 1);
        CHECK(field<std::uint16_t>(*image, 14) == 32);
        CHECK(field<std::uint32_t>(*image, 16) == BI_RGB);
        REQUIRE(image->size() == sizeof(BITMAPINFOHEADER) + rows * rows * 4 + rows * maskRow);
        // The bulb is opaque on a transparent ground: the alpha channel is really used.
        std::size_t transparent = 0;
        std::size_t opaque = 0;
        for (std::size_t pixel = 0; pixel < rows * rows; ++pixel) {
            const auto alpha =
                static_cast<unsigned char>((*image)[sizeof(BITMAPINFOHEADER) + pixel * 4 + 3]);
            transparent += alpha == 0;
            opaque += alpha == 255;
        }
        CHECK(transparent > 0);
        CHECK(opaque > 0);

        // Windows picks this image for this size, and makes an icon of it.
        auto* directory = reinterpret_cast<BYTE*>(const_cast<char*>(group->data()));
        CHECK(LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR) == id);
        auto* bits = reinterpret_cast<BYTE*>(const_cast<char*>(image->data()));
        HICON icon = CreateIconFromResourceEx(bits, static_cast<DWORD>(image->size()), TRUE,
                                              0x00030000, size, size, LR_DEFAULTCOLOR);
        REQUIRE(icon != nullptr);
        const IconSize made = sizeOf(icon);
        CHECK(made.colour);
        CHECK(made.width == size);
        CHECK(made.height == size);
        DestroyIcon(icon);

        // And the way a window gets its icon: by name, from the module.
        auto* loaded = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON",
                                                     IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        REQUIRE(loaded != nullptr);
        const IconSize got = sizeOf(loaded);
        CHECK(got.colour);
        CHECK(got.width == size);
        CHECK(got.height == size);
        DestroyIcon(loaded);
    }
}

TEST_CASE("the version block gives the program's version and identity")
{
    REQUIRE(names(RT_VERSION) == std::vector<std::string>{"#1"});

    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    REQUIRE(length > 0);
    path.resize(length);
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
    REQUIRE(size > 0);
    std::vector<BYTE> block(size);
    REQUIRE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    void* value = nullptr;
    UINT valueLength = 0;
    REQUIRE(VerQueryValueW(block.data(), L"\\", &value, &valueLength));
    REQUIRE(valueLength >= sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    CHECK(fixed->dwSignature == 0xFEEF04BD);
    const std::array<unsigned, 4> file{
        HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
        HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    const std::array<unsigned, 4> product{
        HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
        HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
    CHECK(file == expected::version);
    CHECK(product == expected::version);
    CHECK((fixed->dwFileFlags & fixed->dwFileFlagsMask) == 0); // a release, not a debug build
    CHECK(fixed->dwFileOS == VOS_NT_WINDOWS32);
    CHECK(fixed->dwFileType == VFT_APP);

    // One string table, Russian (the interface's language) in Unicode.
    REQUIRE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &valueLength));
    REQUIRE(valueLength == 2 * sizeof(WORD));
    const auto* translation = static_cast<const WORD*>(value);
    CHECK(translation[0] == 0x0419);
    CHECK(translation[1] == 1200);
    const std::string table = hex4(translation[0]) + hex4(translation[1]);

    for (const auto& string : expected::strings) {
        INFO("StringFileInfo " << table << " " << name(string.key));
        std::wstring query = L"\\StringFileInfo\\";
        query.append(table.begin(), table.end()).append(L"\\").append(string.key);
        value = nullptr;
        valueLength = 0;
        REQUIRE(VerQueryValueW(block.data(), query.c_str(), &value, &valueLength));
        REQUIRE(value != nullptr);
        CHECK(utf8(static_cast<const wchar_t*>(value)) == string.utf8);
    }
}

TEST_CASE("the program imports only DLLs of the system")
{
    const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    REQUIRE(dos->e_magic == IMAGE_DOS_SIGNATURE);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    REQUIRE(nt->Signature == IMAGE_NT_SIGNATURE);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    REQUIRE(imports.VirtualAddress != 0);

    std::wstring system(MAX_PATH, L'\0');
    const UINT length = GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size()));
    REQUIRE(length > 0);
    system.resize(length);

    std::vector<std::string> dlls;
    for (const auto* import =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         import->Name != 0; ++import) {
        const std::string dll = reinterpret_cast<const char*>(base + import->Name);
        dlls.push_back(dll);
        INFO("imports " << dll);
        // mingw's own (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) are not
        // there: everything of theirs is linked in.
        const std::wstring file = system + L"\\" + std::wstring(dll.begin(), dll.end());
        CHECK(GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES);
    }
    // The version block is read with version.dll.
    CHECK(std::any_of(dlls.begin(), dlls.end(), [](const std::string& dll) {
        return lstrcmpiA(dll.c_str(), "version.dll") == 0;
    }));
}
