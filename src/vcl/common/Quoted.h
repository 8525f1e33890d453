#pragma once

// Text from outside (an argument, say) made safe to show in one line of a message.

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl {

// `text` in single quotes, on one line whatever it holds: a backslash and a quote are
// escaped with a backslash, a line feed, a carriage return and a tab as \n, \r and \t, any
// other control character (C0, DEL, and C1 as UTF-8 gives them) and any byte that is not
// part of well-formed UTF-8 as \xNN, one per byte. Printable characters, Cyrillic among
// them, stay as they are. Past `most` characters the rest is left out, and "..." says so.
std::string quoted(std::string_view text, std::size_t most = 80);

} // namespace vcl
