#pragma once

// The first stage of reading a form resource (the format is described in FormReader.h): the
// text, UTF-8, becomes a tree of objects, their properties and values. It knows no class or
// property: the port that builds the form checks those. Plain C++20 and the standard library,
// so that every port of the forms layer reads resources alike.
//
// Lines end at a line feed, a carriage return, or both. The text is UTF-8 with no control
// character (C0, DEL, C1) but the tab, and a string holds no tab either.
//
// Words are told apart as the reader always has: white space is the tab and Unicode's (the
// ASCII space, and the space separators and line and paragraph separators of the Basic
// Multilingual Plane); a name is a
// letter or '_', then letters, numbers and '_', where a letter and a number are of Unicode
// 14.0's general categories L* and N* in the Basic Multilingual Plane (a character beyond
// U+FFFF is neither); a whole number is an optional '-' and ASCII digits, within an int.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class EFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bounds of what a resource may be: its size in bytes, how deep its objects nest (the
// form is at depth 1), and the length of a string in bytes.
inline constexpr std::size_t maxFormSize = 1024 * 1024;
inline constexpr int maxFormDepth = 32;
inline constexpr std::size_t maxStringLength = 4096;

// Throws the EFormError "resource:line: message", the form of every message about a resource.
[[noreturn]] void throwFormError(const std::string& resourceName, int line,
                                 const std::string& message);

// `word` for a message: cut to a readable length ("…" marks a cut), and in quotes.
std::string cutWord(std::string_view word);
std::string quotedWord(std::string_view word);

struct FormValue {
    enum Kind { Integer, String, Name, Set };
    Kind kind = Name;
    int integer = 0;
    std::string text;               // the string (its doubled quotes made single), or the name
    std::vector<std::string> items; // the names of a set, in order
    std::string word;               // the value as written, for messages
};

struct FormProperty {
    std::string name; // dotted for a part of a property: "Font.Height"
    FormValue value;
    int line = 0;
};

struct FormObject {
    std::string name;
    std::string className;
    int line = 0; // of its "object" line
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
};

// The form object that `text` describes. A syntax error, text that is not UTF-8 or that holds
// a control character, or a resource past one of the bounds throws an EFormError naming
// `resourceName`, the line and the word at fault. A byte order mark at the start is skipped.
FormObject parseForm(std::string_view text, const std::string& resourceName);

} // namespace vcl
