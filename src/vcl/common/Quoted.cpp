#include "Quoted.h"

#include "Utf8.h"

#include <cstdint>

namespace vcl {

namespace {

void appendByte(std::string& out, std::uint8_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[value >> 4];
    out += digits[value & 0xF];
}

} // namespace

std::string quoted(std::string_view text, std::size_t most)
{
    std::string out = "'";
    std::size_t shown = 0, at = 0;
    for (; at < text.size() && shown < most; ++shown) {
        const std::size_t length = utf8SequenceLength(text.substr(at));
        // A byte outside well-formed UTF-8 stands for a character of its own.
        const std::string_view character = text.substr(at, length == 0 ? 1 : length);
        const auto lead = static_cast<std::uint8_t>(character[0]);
        // C0 and DEL are a byte each; C1, U+0080 to U+009F, is C2 80 to C2 9F.
        const bool control = length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F))
            || (length == 2 && lead == 0xC2 && static_cast<std::uint8_t>(character[1]) <= 0x9F);
        if (lead == '\\' || lead == '\'') {
            out += '\\';
            out += character;
        } else if (lead == '\n') {
            out += "\\n";
        } else if (lead == '\r') {
            out += "\\r";
        } else if (lead == '\t') {
            out += "\\t";
        } else if (control) {
            for (const char byte : character)
                appendByte(out, static_cast<std::uint8_t>(byte));
        } else {
            out += character;
        }
        at += character.size();
    }
    if (at < text.size())
        out += "...";
    out += '\'';
    return out;
}

} // namespace vcl
