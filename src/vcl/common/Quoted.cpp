#include "Quoted.h"

#include <cstdint>

namespace vcl {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF), or 0.
std::size_t sequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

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
        const char c = text[at];
        const std::size_t length = sequenceLength(text.substr(at));
        if (length == 0) {
            appendByte(out, static_cast<std::uint8_t>(c));
            ++at;
            continue;
        }
        // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F.
        const bool c1 = length == 2 && static_cast<std::uint8_t>(c) == 0xC2
            && static_cast<std::uint8_t>(text[at + 1]) <= 0x9F;
        if (c1) {
            appendByte(out, 0xC2);
            appendByte(out, static_cast<std::uint8_t>(text[at + 1]));
        } else if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (length == 1 && (static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F)) {
            appendByte(out, static_cast<std::uint8_t>(c));
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    if (at < text.size())
        out += "...";
    out += '\'';
    return out;
}

} // namespace vcl
