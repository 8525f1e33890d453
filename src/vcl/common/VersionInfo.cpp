/*
 * Turns a version-info resource of Key=Value lines into a TVersionInfo, filling one field per key
 * through the member pointers in keys. Each of the five keys must appear exactly once, and blank
 * lines and lines starting with '#' are skipped. A malformed line, an empty value, or an unknown,
 * repeated or absent key throws EStartupError naming the resource, and the line where there is
 * one.
 */
#include "VersionInfo.h"

#include <array>

namespace vcl {

namespace {

struct Key {
    std::string_view name;
    String TVersionInfo::*field;
};

constexpr std::array<Key, 5> keys{{
    {"ProductName", &TVersionInfo::productName},
    {"InternalName", &TVersionInfo::internalName},
    {"ProductVersion", &TVersionInfo::productVersion},
    {"FileDescription", &TVersionInfo::fileDescription},
    {"AppId", &TVersionInfo::appId},
}};

[[noreturn]] void fail(const String& resource, int line, const String& what)
{
    throw EStartupError(resource + " line " + std::to_string(line) + ": " + what);
}

bool blank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

TVersionInfo parseVersionInfo(std::string_view text, const String& resource)
{
    TVersionInfo info;
    std::array<bool, keys.size()> seen{};
    int number = 0;
    // The bound is <= so text after the last newline is still read as a line; "A=1\n" gives "A=1"
    // and then an empty line, which is skipped as blank.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // A CRLF ending leaves its \r on the line, dropped here before the blank and value checks.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (blank(line) || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            fail(resource, number, "expected Key=Value");
        // Neither side is trimmed, so "ProductName = x" names the key "ProductName " and is
        // refused as unknown.
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (value.empty())
            fail(resource, number, String(name) + " has no value");
        std::size_t k = 0;
        while (k < keys.size() && name != keys[k].name)
            ++k;
        if (k == keys.size())
            fail(resource, number, "unknown key '" + String(name) + "'");
        if (seen[k])
            fail(resource, number, String(name) + " given twice");
        seen[k] = true;
        info.*keys[k].field = String(value);
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!seen[k])
            throw EStartupError(resource + ": " + String(keys[k].name) + " is missing");
    }
    return info;
}

} // namespace vcl
