#pragma once

// UTF-8, as every text of the forms layer is: a form resource (FormParser.cpp) and text shown
// in a message (Quoted.cpp).

#include <cstddef>
#include <string_view>

namespace vcl {

// The length of the well-formed UTF-8 sequence that `text` starts with, or 0 when it starts
// with none: a stray continuation byte, C0, C1 or F5 to FF, an overlong form, a surrogate,
// a code point past U+10FFFF, or a sequence cut short.
std::size_t utf8SequenceLength(std::string_view text);

} // namespace vcl
