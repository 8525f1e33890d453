#pragma once

// The first stage of reading a form resource (the format is described in FormReader.h): the
// text, UTF-8, becomes a tree of objects, their properties and values. It knows no class or
// property: the port that builds the form checks those. Plain C++20 and the standard library,
// so that every port of the forms layer reads resources alike.
//
// Words are told apart as the reader always has: white space is Unicode's (the ASCII space,
// tab, line feed, vertical tab, form feed and carriage return, U+0085, and the space
// separators and line and paragraph separators of the Basic Multilingual Plane); a name is a
// letter or '_', then letters, numbers and '_', where a letter and a number are of Unicode
// 14.0's general categories L* and N* in the Basic Multilingual Plane (a character beyond
// U+FFFF is neither); a whole number is an optional '-' and ASCII digits, within an int.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class EFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws the EFormError "resource:line: message", the form of every message about a resource.
[[noreturn]] void throwFormError(const std::string& resourceName, int line,
                                 const std::string& message);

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

// The form object that `text` describes. A syntax error, or text that is not UTF-8, throws an
// EFormError naming `resourceName`, the line and the word at fault. A byte order mark at the
// start is skipped.
FormObject parseForm(std::string_view text, const std::string& resourceName);

} // namespace vcl
