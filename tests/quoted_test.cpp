// Text from outside shown in a message: one line, nothing a terminal takes for a command,
// every byte accounted for, and a bound on its length.

#include "common/Quoted.h"

#include <doctest/doctest.h>

#include <string>
#include <string_view>

namespace {

struct Row {
    const char* name;
    std::string_view text;
    std::string_view shown;
};

using namespace std::string_view_literals;

const Row rows[] = {
    {"plain", "answer", "'answer'"},
    {"empty", "", "''"},
    {"Cyrillic stays as it is", "Вокринта", "'Вокринта'"},
    {"a character past the BMP", "\xF0\x9F\x98\x80", "'\xF0\x9F\x98\x80'"},
    {"quote and backslash", R"(it's C:\x)", R"('it\'s C:\\x')"},
    {"line ends and a tab", "a\nb\r\nc\td", R"('a\nb\r\nc\td')"},
    {"NUL", "a\0b"sv, R"('a\x00b')"},
    {"an escape sequence", "\x1b[31mred", R"('\x1b[31mred')"},
    {"DEL", "\x7f", R"('\x7f')"},
    {"C1 control (CSI) as UTF-8", "\xC2\x9B" "2J", R"('\xc2\x9b2J')"},
    {"U+00A0 is printable", "\xC2\xA0", "'\xC2\xA0'"},
    {"a lone continuation byte", "a\x80z", R"('a\x80z')"},
    {"a lead byte cut short", "a\xD0", R"('a\xd0')"},
    {"a lead byte before ASCII", "\xD0z", R"('\xd0z')"},
    {"overlong slash", "\xC0\xAF", R"('\xc0\xaf')"},
    {"overlong three bytes", "\xE0\x80\xAF", R"('\xe0\x80\xaf')"},
    {"a surrogate", "\xED\xA0\x80", R"('\xed\xa0\x80')"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", R"('\xf4\x90\x80\x80')"},
    {"0xFF", "\xFF", R"('\xff')"},
};

} // namespace

TEST_CASE("quoted text escapes what is not printable and keeps the rest")
{
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CHECK(vcl::quoted(row.text) == row.shown);
    }
}

namespace {

// BODY in quotes, with "..." before the closing one if CUT.
std::string inQuotes(const std::string& body, bool cut)
{
    std::string out(1, '\'');
    out.append(body);
    if (cut)
        out.append("...");
    out.push_back('\'');
    return out;
}

} // namespace

TEST_CASE("quoted text is cut after its most characters")
{
    const std::string eighty(80, 'a');
    CHECK(vcl::quoted(eighty) == inQuotes(eighty, false));
    CHECK(vcl::quoted(eighty + "b") == inQuotes(eighty, true));
    CHECK(vcl::quoted(std::string(100000, 'a')) == inQuotes(eighty, true));
    // Characters, not bytes: eighty Cyrillic letters are whole, and one escaped byte counts
    // as one.
    std::string cyrillic;
    for (int i = 0; i < 81; ++i)
        cyrillic.append("ж");
    CHECK(vcl::quoted(cyrillic) == inQuotes(cyrillic.substr(0, 160), true));
    CHECK(vcl::quoted("\n\n\n", 2) == R"('\n\n...')");
}
