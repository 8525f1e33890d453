/*
 * Splits text into lines at a line feed, a carriage return, or the two together. The results are
 * views into the caller's text, which must outlive the vector.
 */
#include "Lines.h"

#include <cstddef>

namespace vcl {

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        // For "a\r\nb", the line "a" is pushed at i = 1. i then skips the line feed to 2, so start
        // is 3 and the last push gives "b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace vcl
