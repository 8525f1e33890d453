#pragma once

// Text cut into lines, the same for a form resource (FormParser.cpp) and a label's caption
// (TLabel::Lines).

#include <string_view>
#include <vector>

namespace vcl {

// The lines of `text`, without their ends. A line ends at a line feed, a carriage return, or
// a carriage return and a line feed together. Every line end begins another line, so text
// that ends with one has an empty last line, and empty text is one empty line.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace vcl
