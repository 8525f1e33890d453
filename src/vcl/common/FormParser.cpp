/*
 * Turns a text form resource, with lines of "object Name: Class", "Property = value" and "end",
 * into a tree of FormObject values with their properties and children. parseForm checks the whole
 * text first: its size, a leading byte order mark, UTF-8 on each line and no control characters
 * but tab. Only then does Parser decode the lines, because the code point readers assume
 * well-formed input. The Parser reads one line at a time through a single cursor, current_, which
 * also gives the line number for each error. Every error leaves through throwFormError, and
 * cutWord shortens the words it quotes.
 */
#include "FormParser.h"

#include "Lines.h"
#include "Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>

namespace vcl {

void throwFormError(const std::string& resourceName, int line, const std::string& message)
{
    // The message reads as the resource's name, the line number and the text, separated by colons,
    // for example "Unit1:12: expected '=' after 'Caption'".
    throw EFormError(resourceName + ':' + std::to_string(line) + ": " + message);
}

namespace {

// ---- UTF-8 --------------------------------------------------------------------------------

// Whether `line` is all well-formed UTF-8.
bool isUtf8(std::string_view line)
{
    for (std::size_t i = 0; i < line.size();) {
        // A length of zero counts as malformed, so one bad sequence anywhere rejects the line; an
        // empty line passes.
        const std::size_t length = utf8SequenceLength(line.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

struct CodePoint {
    char32_t value;
    // Callers add this to their offset to step over the code point, or subtract it to trim one
    // from the end.
    std::size_t length; // in bytes
};

// The first code point of `text`, which is UTF-8 and not empty.
CodePoint firstCodePoint(std::string_view text)
{
    // The byte sequence is not checked here: a bad continuation byte or a text shorter than the
    // lead announces would be read as it stands, so callers pass only text that parseForm has
    // validated.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The lead keeps 7 - length payload bits, and each continuation byte adds its low six: "é" is
    // C3 A9, 0xC3 & 0x1F = 0x03, and (0x03 << 6) | (0xA9 & 0x3F) = 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return {value, length};
}

// The last code point of `text`, which is UTF-8 and not empty.
CodePoint lastCodePoint(std::string_view text)
{
    std::size_t start = text.size() - 1;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte of the last sequence, then
    // decodes forward from there.
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return firstCodePoint(text.substr(start));
}

// ---- Characters ---------------------------------------------------------------------------

struct Range {
    // Sixteen bits hold every bound, since the tables cover only the Basic Multilingual Plane.
    char16_t first;
    char16_t last;
};

// Unicode 14.0's general categories L*, N* and Nd in the Basic Multilingual Plane, made with
//
//     python3 -c 'import unicodedata as u; print(u.unidata_version)'  # 14.0.0
//
// and, for each of the three tests k[0] == "L", k[0] == "N" and k == "Nd", the runs of the
// code points c from 0 to FFFF, less the surrogates, whose u.category(chr(c)) passes it.
// clang-format off
constexpr Range letters[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA},
    {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x02C1}, {0x02C6, 0x02D1}, {0x02E0, 0x02E4},
    {0x02EC, 0x02EC}, {0x02EE, 0x02EE}, {0x0370, 0x0374}, {0x0376, 0x0377}, {0x037A, 0x037D},
    {0x037F, 0x037F}, {0x0386, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1},
    {0x03A3, 0x03F5}, {0x03F7, 0x0481}, {0x048A, 0x052F}, {0x0531, 0x0556}, {0x0559, 0x0559},
    {0x0560, 0x0588}, {0x05D0, 0x05EA}, {0x05EF, 0x05F2}, {0x0620, 0x064A}, {0x066E, 0x066F},
    {0x0671, 0x06D3}, {0x06D5, 0x06D5}, {0x06E5, 0x06E6}, {0x06EE, 0x06EF}, {0x06FA, 0x06FC},
    {0x06FF, 0x06FF}, {0x0710, 0x0710}, {0x0712, 0x072F}, {0x074D, 0x07A5}, {0x07B1, 0x07B1},
    {0x07CA, 0x07EA}, {0x07F4, 0x07F5}, {0x07FA, 0x07FA}, {0x0800, 0x0815}, {0x081A, 0x081A},
    {0x0824, 0x0824}, {0x0828, 0x0828}, {0x0840, 0x0858}, {0x0860, 0x086A}, {0x0870, 0x0887},
    {0x0889, 0x088E}, {0x08A0, 0x08C9}, {0x0904, 0x0939}, {0x093D, 0x093D}, {0x0950, 0x0950},
    {0x0958, 0x0961}, {0x0971, 0x0980}, {0x0985, 0x098C}, {0x098F, 0x0990}, {0x0993, 0x09A8},
    {0x09AA, 0x09B0}, {0x09B2, 0x09B2}, {0x09B6, 0x09B9}, {0x09BD, 0x09BD}, {0x09CE, 0x09CE},
    {0x09DC, 0x09DD}, {0x09DF, 0x09E1}, {0x09F0, 0x09F1}, {0x09FC, 0x09FC}, {0x0A05, 0x0A0A},
    {0x0A0F, 0x0A10}, {0x0A13, 0x0A28}, {0x0A2A, 0x0A30}, {0x0A32, 0x0A33}, {0x0A35, 0x0A36},
    {0x0A38, 0x0A39}, {0x0A59, 0x0A5C}, {0x0A5E, 0x0A5E}, {0x0A72, 0x0A74}, {0x0A85, 0x0A8D},
    {0x0A8F, 0x0A91}, {0x0A93, 0x0AA8}, {0x0AAA, 0x0AB0}, {0x0AB2, 0x0AB3}, {0x0AB5, 0x0AB9},
    {0x0ABD, 0x0ABD}, {0x0AD0, 0x0AD0}, {0x0AE0, 0x0AE1}, {0x0AF9, 0x0AF9}, {0x0B05, 0x0B0C},
    {0x0B0F, 0x0B10}, {0x0B13, 0x0B28}, {0x0B2A, 0x0B30}, {0x0B32, 0x0B33}, {0x0B35, 0x0B39},
    {0x0B3D, 0x0B3D}, {0x0B5C, 0x0B5D}, {0x0B5F, 0x0B61}, {0x0B71, 0x0B71}, {0x0B83, 0x0B83},
    {0x0B85, 0x0B8A}, {0x0B8E, 0x0B90}, {0x0B92, 0x0B95}, {0x0B99, 0x0B9A}, {0x0B9C, 0x0B9C},
    {0x0B9E, 0x0B9F}, {0x0BA3, 0x0BA4}, {0x0BA8, 0x0BAA}, {0x0BAE, 0x0BB9}, {0x0BD0, 0x0BD0},
    {0x0C05, 0x0C0C}, {0x0C0E, 0x0C10}, {0x0C12, 0x0C28}, {0x0C2A, 0x0C39}, {0x0C3D, 0x0C3D},
    {0x0C58, 0x0C5A}, {0x0C5D, 0x0C5D}, {0x0C60, 0x0C61}, {0x0C80, 0x0C80}, {0x0C85, 0x0C8C},
    {0x0C8E, 0x0C90}, {0x0C92, 0x0CA8}, {0x0CAA, 0x0CB3}, {0x0CB5, 0x0CB9}, {0x0CBD, 0x0CBD},
    {0x0CDD, 0x0CDE}, {0x0CE0, 0x0CE1}, {0x0CF1, 0x0CF2}, {0x0D04, 0x0D0C}, {0x0D0E, 0x0D10},
    {0x0D12, 0x0D3A}, {0x0D3D, 0x0D3D}, {0x0D4E, 0x0D4E}, {0x0D54, 0x0D56}, {0x0D5F, 0x0D61},
    {0x0D7A, 0x0D7F}, {0x0D85, 0x0D96}, {0x0D9A, 0x0DB1}, {0x0DB3, 0x0DBB}, {0x0DBD, 0x0DBD},
    {0x0DC0, 0x0DC6}, {0x0E01, 0x0E30}, {0x0E32, 0x0E33}, {0x0E40, 0x0E46}, {0x0E81, 0x0E82},
    {0x0E84, 0x0E84}, {0x0E86, 0x0E8A}, {0x0E8C, 0x0EA3}, {0x0EA5, 0x0EA5}, {0x0EA7, 0x0EB0},
    {0x0EB2, 0x0EB3}, {0x0EBD, 0x0EBD}, {0x0EC0, 0x0EC4}, {0x0EC6, 0x0EC6}, {0x0EDC, 0x0EDF},
    {0x0F00, 0x0F00}, {0x0F40, 0x0F47}, {0x0F49, 0x0F6C}, {0x0F88, 0x0F8C}, {0x1000, 0x102A},
    {0x103F, 0x103F}, {0x1050, 0x1055}, {0x105A, 0x105D}, {0x1061, 0x1061}, {0x1065, 0x1066},
    {0x106E, 0x1070}, {0x1075, 0x1081}, {0x108E, 0x108E}, {0x10A0, 0x10C5}, {0x10C7, 0x10C7},
    {0x10CD, 0x10CD}, {0x10D0, 0x10FA}, {0x10FC, 0x1248}, {0x124A, 0x124D}, {0x1250, 0x1256},
    {0x1258, 0x1258}, {0x125A, 0x125D}, {0x1260, 0x1288}, {0x128A, 0x128D}, {0x1290, 0x12B0},
    {0x12B2, 0x12B5}, {0x12B8, 0x12BE}, {0x12C0, 0x12C0}, {0x12C2, 0x12C5}, {0x12C8, 0x12D6},
    {0x12D8, 0x1310}, {0x1312, 0x1315}, {0x1318, 0x135A}, {0x1380, 0x138F}, {0x13A0, 0x13F5},
    {0x13F8, 0x13FD}, {0x1401, 0x166C}, {0x166F, 0x167F}, {0x1681, 0x169A}, {0x16A0, 0x16EA},
    {0x16F1, 0x16F8}, {0x1700, 0x1711}, {0x171F, 0x1731}, {0x1740, 0x1751}, {0x1760, 0x176C},
    {0x176E, 0x1770}, {0x1780, 0x17B3}, {0x17D7, 0x17D7}, {0x17DC, 0x17DC}, {0x1820, 0x1878},
    {0x1880, 0x1884}, {0x1887, 0x18A8}, {0x18AA, 0x18AA}, {0x18B0, 0x18F5}, {0x1900, 0x191E},
    {0x1950, 0x196D}, {0x1970, 0x1974}, {0x1980, 0x19AB}, {0x19B0, 0x19C9}, {0x1A00, 0x1A16},
    {0x1A20, 0x1A54}, {0x1AA7, 0x1AA7}, {0x1B05, 0x1B33}, {0x1B45, 0x1B4C}, {0x1B83, 0x1BA0},
    {0x1BAE, 0x1BAF}, {0x1BBA, 0x1BE5}, {0x1C00, 0x1C23}, {0x1C4D, 0x1C4F}, {0x1C5A, 0x1C7D},
    {0x1C80, 0x1C88}, {0x1C90, 0x1CBA}, {0x1CBD, 0x1CBF}, {0x1CE9, 0x1CEC}, {0x1CEE, 0x1CF3},
    {0x1CF5, 0x1CF6}, {0x1CFA, 0x1CFA}, {0x1D00, 0x1DBF}, {0x1E00, 0x1F15}, {0x1F18, 0x1F1D},
    {0x1F20, 0x1F45}, {0x1F48, 0x1F4D}, {0x1F50, 0x1F57}, {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B},
    {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D}, {0x1F80, 0x1FB4}, {0x1FB6, 0x1FBC}, {0x1FBE, 0x1FBE},
    {0x1FC2, 0x1FC4}, {0x1FC6, 0x1FCC}, {0x1FD0, 0x1FD3}, {0x1FD6, 0x1FDB}, {0x1FE0, 0x1FEC},
    {0x1FF2, 0x1FF4}, {0x1FF6, 0x1FFC}, {0x2071, 0x2071}, {0x207F, 0x207F}, {0x2090, 0x209C},
    {0x2102, 0x2102}, {0x2107, 0x2107}, {0x210A, 0x2113}, {0x2115, 0x2115}, {0x2119, 0x211D},
    {0x2124, 0x2124}, {0x2126, 0x2126}, {0x2128, 0x2128}, {0x212A, 0x212D}, {0x212F, 0x2139},
    {0x213C, 0x213F}, {0x2145, 0x2149}, {0x214E, 0x214E}, {0x2183, 0x2184}, {0x2C00, 0x2CE4},
    {0x2CEB, 0x2CEE}, {0x2CF2, 0x2CF3}, {0x2D00, 0x2D25}, {0x2D27, 0x2D27}, {0x2D2D, 0x2D2D},
    {0x2D30, 0x2D67}, {0x2D6F, 0x2D6F}, {0x2D80, 0x2D96}, {0x2DA0, 0x2DA6}, {0x2DA8, 0x2DAE},
    {0x2DB0, 0x2DB6}, {0x2DB8, 0x2DBE}, {0x2DC0, 0x2DC6}, {0x2DC8, 0x2DCE}, {0x2DD0, 0x2DD6},
    {0x2DD8, 0x2DDE}, {0x2E2F, 0x2E2F}, {0x3005, 0x3006}, {0x3031, 0x3035}, {0x303B, 0x303C},
    {0x3041, 0x3096}, {0x309D, 0x309F}, {0x30A1, 0x30FA}, {0x30FC, 0x30FF}, {0x3105, 0x312F},
    {0x3131, 0x318E}, {0x31A0, 0x31BF}, {0x31F0, 0x31FF}, {0x3400, 0x4DBF}, {0x4E00, 0xA48C},
    {0xA4D0, 0xA4FD}, {0xA500, 0xA60C}, {0xA610, 0xA61F}, {0xA62A, 0xA62B}, {0xA640, 0xA66E},
    {0xA67F, 0xA69D}, {0xA6A0, 0xA6E5}, {0xA717, 0xA71F}, {0xA722, 0xA788}, {0xA78B, 0xA7CA},
    {0xA7D0, 0xA7D1}, {0xA7D3, 0xA7D3}, {0xA7D5, 0xA7D9}, {0xA7F2, 0xA801}, {0xA803, 0xA805},
    {0xA807, 0xA80A}, {0xA80C, 0xA822}, {0xA840, 0xA873}, {0xA882, 0xA8B3}, {0xA8F2, 0xA8F7},
    {0xA8FB, 0xA8FB}, {0xA8FD, 0xA8FE}, {0xA90A, 0xA925}, {0xA930, 0xA946}, {0xA960, 0xA97C},
    {0xA984, 0xA9B2}, {0xA9CF, 0xA9CF}, {0xA9E0, 0xA9E4}, {0xA9E6, 0xA9EF}, {0xA9FA, 0xA9FE},
    {0xAA00, 0xAA28}, {0xAA40, 0xAA42}, {0xAA44, 0xAA4B}, {0xAA60, 0xAA76}, {0xAA7A, 0xAA7A},
    {0xAA7E, 0xAAAF}, {0xAAB1, 0xAAB1}, {0xAAB5, 0xAAB6}, {0xAAB9, 0xAABD}, {0xAAC0, 0xAAC0},
    {0xAAC2, 0xAAC2}, {0xAADB, 0xAADD}, {0xAAE0, 0xAAEA}, {0xAAF2, 0xAAF4}, {0xAB01, 0xAB06},
    {0xAB09, 0xAB0E}, {0xAB11, 0xAB16}, {0xAB20, 0xAB26}, {0xAB28, 0xAB2E}, {0xAB30, 0xAB5A},
    {0xAB5C, 0xAB69}, {0xAB70, 0xABE2}, {0xAC00, 0xD7A3}, {0xD7B0, 0xD7C6}, {0xD7CB, 0xD7FB},
    {0xF900, 0xFA6D}, {0xFA70, 0xFAD9}, {0xFB00, 0xFB06}, {0xFB13, 0xFB17}, {0xFB1D, 0xFB1D},
    {0xFB1F, 0xFB28}, {0xFB2A, 0xFB36}, {0xFB38, 0xFB3C}, {0xFB3E, 0xFB3E}, {0xFB40, 0xFB41},
    {0xFB43, 0xFB44}, {0xFB46, 0xFBB1}, {0xFBD3, 0xFD3D}, {0xFD50, 0xFD8F}, {0xFD92, 0xFDC7},
    {0xFDF0, 0xFDFB}, {0xFE70, 0xFE74}, {0xFE76, 0xFEFC}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
    {0xFF66, 0xFFBE}, {0xFFC2, 0xFFC7}, {0xFFCA, 0xFFCF}, {0xFFD2, 0xFFD7}, {0xFFDA, 0xFFDC},
};
// Like the letters, each table is sorted by its first code point and its runs never overlap, which
// the binary search in inTable depends on.
constexpr Range numbers[] = {
    {0x0030, 0x0039}, {0x00B2, 0x00B3}, {0x00B9, 0x00B9}, {0x00BC, 0x00BE}, {0x0660, 0x0669},
    {0x06F0, 0x06F9}, {0x07C0, 0x07C9}, {0x0966, 0x096F}, {0x09E6, 0x09EF}, {0x09F4, 0x09F9},
    {0x0A66, 0x0A6F}, {0x0AE6, 0x0AEF}, {0x0B66, 0x0B6F}, {0x0B72, 0x0B77}, {0x0BE6, 0x0BF2},
    {0x0C66, 0x0C6F}, {0x0C78, 0x0C7E}, {0x0CE6, 0x0CEF}, {0x0D58, 0x0D5E}, {0x0D66, 0x0D78},
    {0x0DE6, 0x0DEF}, {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9}, {0x0F20, 0x0F33}, {0x1040, 0x1049},
    {0x1090, 0x1099}, {0x1369, 0x137C}, {0x16EE, 0x16F0}, {0x17E0, 0x17E9}, {0x17F0, 0x17F9},
    {0x1810, 0x1819}, {0x1946, 0x194F}, {0x19D0, 0x19DA}, {0x1A80, 0x1A89}, {0x1A90, 0x1A99},
    {0x1B50, 0x1B59}, {0x1BB0, 0x1BB9}, {0x1C40, 0x1C49}, {0x1C50, 0x1C59}, {0x2070, 0x2070},
    {0x2074, 0x2079}, {0x2080, 0x2089}, {0x2150, 0x2182}, {0x2185, 0x2189}, {0x2460, 0x249B},
    {0x24EA, 0x24FF}, {0x2776, 0x2793}, {0x2CFD, 0x2CFD}, {0x3007, 0x3007}, {0x3021, 0x3029},
    {0x3038, 0x303A}, {0x3192, 0x3195}, {0x3220, 0x3229}, {0x3248, 0x324F}, {0x3251, 0x325F},
    {0x3280, 0x3289}, {0x32B1, 0x32BF}, {0xA620, 0xA629}, {0xA6E6, 0xA6EF}, {0xA830, 0xA835},
    {0xA8D0, 0xA8D9}, {0xA900, 0xA909}, {0xA9D0, 0xA9D9}, {0xA9F0, 0xA9F9}, {0xAA50, 0xAA59},
    {0xABF0, 0xABF9}, {0xFF10, 0xFF19},
};
constexpr Range digits[] = {
    {0x0030, 0x0039}, {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x07C0, 0x07C9}, {0x0966, 0x096F},
    {0x09E6, 0x09EF}, {0x0A66, 0x0A6F}, {0x0AE6, 0x0AEF}, {0x0B66, 0x0B6F}, {0x0BE6, 0x0BEF},
    {0x0C66, 0x0C6F}, {0x0CE6, 0x0CEF}, {0x0D66, 0x0D6F}, {0x0DE6, 0x0DEF}, {0x0E50, 0x0E59},
    {0x0ED0, 0x0ED9}, {0x0F20, 0x0F29}, {0x1040, 0x1049}, {0x1090, 0x1099}, {0x17E0, 0x17E9},
    {0x1810, 0x1819}, {0x1946, 0x194F}, {0x19D0, 0x19D9}, {0x1A80, 0x1A89}, {0x1A90, 0x1A99},
    {0x1B50, 0x1B59}, {0x1BB0, 0x1BB9}, {0x1C40, 0x1C49}, {0x1C50, 0x1C59}, {0xA620, 0xA629},
    {0xA8D0, 0xA8D9}, {0xA900, 0xA909}, {0xA9D0, 0xA9D9}, {0xA9F0, 0xA9F9}, {0xAA50, 0xAA59},
    {0xABF0, 0xABF9}, {0xFF10, 0xFF19},
};
// clang-format on

bool inTable(std::span<const Range> table, char32_t c)
{
    // Finds the first run that starts above c; the run just before it is the only one that can
    // hold c. For c = 0x5B, the search stops at the run starting at 0x61, and the run before it
    // ends at 0x5A, so the result is false.
    const auto after =
        std::upper_bound(table.begin(), table.end(), c,
                         [](char32_t code, const Range& r) { return code < r.first; });
    // A code point above FFFF passes every first bound and lands after the last run, whose end is
    // at most FFFF, so it is in no table.
    return after != table.begin() && c <= std::prev(after)->last;
}

// A control character: C0, DEL or C1.
bool isControl(char32_t c)
{
    // Tab is a C0 control as well; parseForm lets it through separately, and only strings reject
    // it.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isSpace(char32_t c)
{
    // These are the blanks that trimming and word splitting skip; line breaks are not among them,
    // since the text is already split into lines.
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
           || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
bool isLetter(char32_t c)
{
    return inTable(letters, c);
}
bool isDigit(char32_t c)
{
    return inTable(digits, c);
}
bool isNameStart(char32_t c)
{
    // Digits may follow but not begin a name: "Label4" is a name, "4Label" is not.
    return isLetter(c) || c == U'_';
}
bool isNameChar(char32_t c)
{
    // Any code point of the N categories counts here, not only decimal digits, so superscripts and
    // the like may appear after the first character.
    return isLetter(c) || inTable(numbers, c) || c == U'_';
}

// ---- Words --------------------------------------------------------------------------------

std::string_view trimmed(std::string_view text)
{
    // Both loops decode whole code points, so a space outside ASCII, such as U+3000, is trimmed as
    // one unit; the text must be valid UTF-8.
    while (!text.empty()) {
        const CodePoint c = firstCodePoint(text);
        if (!isSpace(c.value))
            break;
        text.remove_prefix(c.length);
    }
    while (!text.empty()) {
        const CodePoint c = lastCodePoint(text);
        if (!isSpace(c.value))
            break;
        text.remove_suffix(c.length);
    }
    return text;
}

bool isName(std::string_view word)
{
    // The first code point is tested as a name start here and again as a name character below,
    // which it also passes whenever it is a letter or '_'.
    if (word.empty() || !isNameStart(firstCodePoint(word).value))
        return false;
    while (!word.empty()) {
        const CodePoint c = firstCodePoint(word);
        if (!isNameChar(c.value))
            return false;
        word.remove_prefix(c.length);
    }
    return true;
}

// The first word of `text`, for messages about it.
std::string firstWord(std::string_view text)
{
    // A blank text gives an empty word, which the messages then show as ''.
    text = trimmed(text);
    std::size_t end = 0;
    while (end < text.size()) {
        const CodePoint c = firstCodePoint(text.substr(end));
        if (isSpace(c.value))
            break;
        end += c.length;
    }
    return std::string(text.substr(0, end));
}

// The parts of `text` between the `separator`s, empty ones too.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    // "a..b" gives "a", "" and "b", and an empty text gives one empty part, so a separator at
    // either end leaves an empty part that isName rejects.
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// The lines of a resource: a line end at the end of the text ends the last line; it does not
// begin another.
std::vector<std::string_view> resourceLines(std::string_view text)
{
    std::vector<std::string_view> lines = splitLines(text);
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The int that `text` (an optional '-' and ASCII digits) is, if it is one.
std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes an optional '-' but no '+' and no spaces; a value that overflows int gives
    // result_out_of_range, and "12px" stops before the end, so both return nullopt.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// ---- The parser ---------------------------------------------------------------------------

class Parser {
public:
    // The lines are views into the caller's text and the name is held by reference, so both must
    // outlive the Parser; parseForm keeps them alive for the one parse call.
    Parser(std::vector<std::string_view> lines, const std::string& resourceName)
        : resourceName_(resourceName)
        , lines_(std::move(lines))
    {
    }

    FormObject parse()
    {
        std::optional<FormObject> root = nextObject();
        if (!root)
            fail(std::max(1, lineCount()), "expected 'object', found the end of the resource");
        // After the root's "end", any non-blank line is an error at that line's own number.
        if (const auto line = nextLine())
            fail(current_,
                 "unexpected " + quotedWord(firstWord(*line)) + " after the form's 'end'");
        return std::move(*root);
    }

private:
    [[noreturn]] void fail(int line, const std::string& message) const
    {
        throwFormError(resourceName_, line, message);
    }

    int lineCount() const { return static_cast<int>(lines_.size()); }

    // The next line that is not blank, trimmed; nullopt at the end.
    std::optional<std::string_view> nextLine()
    {
        // After each read, current_ is the 1-based number of the line just returned, which is why
        // fail(current_, ...) points at it.
        while (current_ < lineCount()) {
            const std::string_view line = trimmed(lines_[static_cast<std::size_t>(current_++)]);
            if (!line.empty())
                return line;
        }
        return std::nullopt;
    }

    std::optional<FormObject> nextObject()
    {
        const auto line = nextLine();
        if (!line)
            return std::nullopt;
        return objectFrom(*line, 1);
    }

    // "object Name: Class", then its properties and children up to its "end". The form is
    // at depth 1, its components at 2, and so on.
    FormObject objectFrom(std::string_view header, int depth)
    {
        // Saved before the children move current_, so errors about the header point back to its
        // own line.
        const int headerLine = current_;
        const std::string keyword = firstWord(header);
        if (keyword != "object")
            fail(headerLine, "expected 'object', found " + quotedWord(keyword));
        // The check comes before any child is read, so nested objects can never push the recursion
        // past maxFormDepth + 1 calls.
        if (depth > maxFormDepth)
            fail(headerLine,
                 "objects nested deeper than " + std::to_string(maxFormDepth) + " levels");
        const std::string_view rest = trimmed(header.substr(keyword.size()));
        const std::size_t colon = rest.find(':');
        // "object Form1: TForm1" gives the name "Form1" and the class "TForm1". Without a colon,
        // the first word stands in for the name, so "object Form1 TForm1" reaches the missing ':'
        // message instead of a name error.
        const std::string name = colon == std::string_view::npos
                                     ? firstWord(rest)
                                     : std::string(trimmed(rest.substr(0, colon)));
        if (!isName(name))
            fail(headerLine, "expected a component name, found " + quotedWord(firstWord(rest)));
        if (colon == std::string_view::npos)
            fail(headerLine, "expected ':' after " + quotedWord(name));
        // Everything after the colon must be a single name: "TForm1 extra" fails because a space
        // is not a name character.
        const std::string className(trimmed(rest.substr(colon + 1)));
        if (!isName(className))
            fail(headerLine, "expected a class name after " + quotedWord(name + ':') + ", found "
                                 + quotedWord(firstWord(rest.substr(colon + 1))));

        FormObject object{name, className, headerLine, {}, {}};
        while (true) {
            const auto line = nextLine();
            // An object left open at the end of the text is blamed on the last line.
            if (!line)
                fail(lineCount(),
                     "expected 'end' for " + quotedWord(name) + ", found the end of the resource");
            const std::string word = firstWord(*line);
            // Only a line that is exactly "end" closes the object; "end foo" falls through to
            // propertyFrom and fails there as a property without '='.
            if (word == "end" && *line == "end")
                return object;
            if (word == "object")
                object.children.push_back(objectFrom(*line, depth + 1));
            else
                object.properties.push_back(propertyFrom(*line));
        }
    }

    FormProperty propertyFrom(std::string_view line)
    {
        const std::size_t equals = line.find('=');
        const std::string name = equals == std::string_view::npos
                                     ? firstWord(line)
                                     : std::string(trimmed(line.substr(0, equals)));
        // A dotted name such as "Font.Height" needs a name in each part, so "Font." or ".Height"
        // fails on its empty part.
        const std::vector<std::string_view> parts = split(name, '.');
        if (!std::all_of(parts.begin(), parts.end(), isName))
            fail(current_, "expected a property name, found " + quotedWord(firstWord(line)));
        if (equals == std::string_view::npos)
            fail(current_, "expected '=' after " + quotedWord(name));
        return {name, valueFrom(trimmed(line.substr(equals + 1))), current_};
    }

    FormValue valueFrom(std::string_view text)
    {
        FormValue value;
        // The raw text is kept for the error messages and alongside the parsed value.
        value.word = std::string(text);
        if (text.empty())
            fail(current_, "expected a value after '='");
        if (text.front() == '\'') {
            value.kind = FormValue::String;
            std::size_t i = 1;
            // Each quote inside the string is written twice: for 'a''b', the first quote at i = 2
            // is followed by another, so one quote is kept and i skips to 4. The quote at i = 5 is
            // the last character, so it closes the string, and the text is a'b.
            for (;; ++i) {
                // Checked before each character is appended, so a string of exactly
                // maxStringLength bytes passes and the first byte beyond it fails.
                if (value.text.size() > maxStringLength)
                    fail(current_, "a string longer than " + std::to_string(maxStringLength)
                                       + " bytes: " + cutWord(value.word));
                if (i >= text.size())
                    fail(current_, "unterminated string " + cutWord(value.word));
                if (text[i] == '\t')
                    fail(current_, "a tab in the string " + cutWord(value.word));
                if (text[i] == '\'') {
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        value.text += '\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                value.text += text[i];
            }
            // The closing quote must end the value: "'a' x" fails on the trailing x.
            if (i + 1 != text.size())
                fail(current_,
                     "unexpected " + quotedWord(trimmed(text.substr(i + 1))) + " after the string");
        } else if (text.front() == '[') {
            value.kind = FormValue::Set;
            // A lone "[" ends with itself rather than ']', so past this check the text has at
            // least two characters and the slice below cannot underflow.
            if (text.back() != ']')
                fail(current_, "expected ']' to close " + cutWord(value.word));
            const std::string_view inner = trimmed(text.substr(1, text.size() - 2));
            // "[]" and "[ ]" give an empty set, but an empty item between commas, as in "[a,,b]",
            // fails as a missing name.
            if (!inner.empty()) {
                for (const std::string_view item : split(inner, ',')) {
                    const std::string name(trimmed(item));
                    if (!isName(name))
                        fail(current_, "expected a name in the set, found " + quotedWord(name));
                    value.items.push_back(name);
                }
            }
        } else if (text.front() == '-' || isDigit(firstCodePoint(text).value)) {
            // A value that starts with a decimal digit outside ASCII is taken as a number here, so
            // it gets the whole-number message, because wholeNumber reads only ASCII digits; a
            // lone "-" fails the same way.
            value.kind = FormValue::Integer;
            const std::optional<int> number = wholeNumber(text);
            if (!number)
                fail(current_, quotedWord(value.word) + " is not a whole number");
            value.integer = *number;
        } else if (isName(text)) {
            // A bare name is kept as written; its meaning is left to whoever reads the tree.
            value.kind = FormValue::Name;
            value.text = std::string(text);
        } else {
            fail(current_, "unexpected value " + quotedWord(value.word));
        }
        return value;
    }

    // The resource name is held by reference, and every message begins with it.
    const std::string& resourceName_;
    std::vector<std::string_view> lines_;
    int current_ = 0; // lines read so far, so the number of the last one
};

} // namespace

// Used in messages, so a quoted word is at most 40 code points plus an ellipsis; a 50-letter ASCII
// word shows its first 40 letters and then "…".
std::string cutWord(std::string_view word)
{
    // Code points, not bytes, so that a cut never splits a character.
    constexpr std::size_t shown = 40;
    std::size_t end = 0;
    for (std::size_t count = 0; end < word.size() && count < shown; ++count) {
        const std::size_t length = utf8SequenceLength(word.substr(end));
        // A malformed sequence is counted as one byte, so the loop still moves forward on text
        // that has not been validated.
        end += length == 0 ? 1 : length;
    }
    // The ellipsis is added only when something was actually cut off.
    if (end >= word.size())
        return std::string(word);
    return std::string(word.substr(0, end)) + "…";
}

std::string quotedWord(std::string_view word)
{
    return '\'' + cutWord(word) + '\'';
}

FormObject parseForm(std::string_view text, const std::string& resourceName)
{
    // Checked before any line is split or decoded, so an oversized text costs no more work than
    // this test and one split of its first maxFormSize bytes.
    if (text.size() > maxFormSize) {
        // The line the limit falls in.
        const std::size_t line = resourceLines(text.substr(0, maxFormSize)).size();
        // The error names the line that the limit falls in, counted by splitting only the text
        // before the limit.
        throwFormError(resourceName, static_cast<int>(line),
                       "the resource is larger than " + std::to_string(maxFormSize) + " bytes");
    }
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3); // a byte order mark
    std::vector<std::string_view> lines = resourceLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const int number = static_cast<int>(i) + 1;
        // Each line is validated here before the Parser decodes it, since firstCodePoint and
        // lastCodePoint assume well-formed sequences.
        if (!isUtf8(line))
            throwFormError(resourceName, number, "the resource is not UTF-8 text");
        for (std::size_t at = 0; at < line.size();) {
            const CodePoint c = firstCodePoint(line.substr(at));
            if (isControl(c.value) && c.value != U'\t') {
                // Eight bytes hold "U+", the four hex digits that any control code point up to
                // 0x9F needs, and the terminating zero.
                char code[8];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.value));
                throwFormError(resourceName, number,
                               std::string("the control character ") + code + " in the text");
            }
            at += c.length;
        }
    }
    return Parser(std::move(lines), resourceName).parse();
}

} // namespace vcl
