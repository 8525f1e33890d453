// The portable parse stage of form resources: the tree a good text gives, what each kind of
// value holds, how words are told apart, and each syntax error with its message.
//
// Tables of cases are loops over rows; each row's name is logged, so a failure names its row.

#include "FormParser.h"
#include "common/Lines.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The resource name given to every parse below, so each expected message starts with it and a
// colon, then the line number and another colon, as in "TFORM1:2: ...".
const std::string resource = "TFORM1";

// The message that parsing `text` stops with, or "" when it gives a tree.
std::string errorOf(std::string_view text)
{
    // The tree parseForm returns is dropped here. Only whether it throws matters, and only
    // vcl::EFormError is caught, so any other exception escapes and fails the test case instead of
    // being compared as a message.
    try {
        vcl::parseForm(text, resource);
    } catch (const vcl::EFormError& error) {
        return error.what();
    }
    // Success gives the empty string, so a row whose expected message is "" asserts that its text
    // parses.
    return "";
}

// A form whose line 2 is "Left = <value>".
std::string withValue(std::string_view value)
{
    return "object Form1: TForm1\n  Left = " + std::string(value) + "\nend\n";
}

// The value of the only property of the form that withValue makes.
vcl::FormValue valueOf(std::string_view value)
{
    const vcl::FormObject form = vcl::parseForm(withValue(value), resource);
    // REQUIRE stops the test case if the value split into more or fewer properties, before
    // properties[0] is read.
    REQUIRE(form.properties.size() == 1);
    return form.properties[0].value;
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    // The next search starts after the inserted text, not the old match, so a `to` containing
    // `from` is not replaced again: in "a\nb", replacing "\n" by "\r\n" finds 1, gives "a\r\nb",
    // then searches from 1 + 2 = 3.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Line 7 is blank; the tree test below counts on these line numbers.
const std::string goodResource = R"(object Form1: TForm1
  Caption = 'Вокринта: ''да'' или ''нет'''
  Left = -8
  BorderIcons = [biSystemMenu, biMinimize]
  Font.Style = []
  OnCreate = FormCreate

  object Panel1: TPanel
    Visible = False
    object Label1: TLabel
      Caption = 'Да'
    end
  end
  object Button1: TButton
  end
end
)";

// Checks every node and every 1-based line number that goodResource must give. A layout variant
// that added or dropped a line, or moved a value, fails here.
void checkGoodTree(const vcl::FormObject& form)
{
    CHECK(form.name == "Form1");
    CHECK(form.className == "TForm1");
    CHECK(form.line == 1);

    REQUIRE(form.properties.size() == 5);
    const vcl::FormProperty& caption = form.properties[0];
    CHECK(caption.name == "Caption");
    CHECK(caption.line == 2);
    CHECK(caption.value.kind == vcl::FormValue::String);
    // text drops the outer quotes and turns each doubled quote into one, while word below keeps
    // the value exactly as the source spells it.
    CHECK(caption.value.text == "Вокринта: 'да' или 'нет'");
    CHECK(caption.value.word == "'Вокринта: ''да'' или ''нет'''");

    const vcl::FormProperty& left = form.properties[1];
    CHECK(left.name == "Left");
    CHECK(left.line == 3);
    CHECK(left.value.kind == vcl::FormValue::Integer);
    // A leading '-' gives a negative integer; word keeps the spelling "-8".
    CHECK(left.value.integer == -8);
    CHECK(left.value.word == "-8");

    const vcl::FormProperty& icons = form.properties[2];
    CHECK(icons.name == "BorderIcons");
    CHECK(icons.line == 4);
    CHECK(icons.value.kind == vcl::FormValue::Set);
    // Items come in source order with the commas and spaces dropped, while word keeps ", ".
    CHECK(icons.value.items == Names{"biSystemMenu", "biMinimize"});
    CHECK(icons.value.word == "[biSystemMenu, biMinimize]");

    const vcl::FormProperty& style = form.properties[3];
    // A dotted name is one property name, stored with its dot.
    CHECK(style.name == "Font.Style");
    CHECK(style.line == 5);
    CHECK(style.value.kind == vcl::FormValue::Set);
    // "[]" is still kind Set, with no items.
    CHECK(style.value.items.empty());

    const vcl::FormProperty& onCreate = form.properties[4];
    CHECK(onCreate.name == "OnCreate");
    CHECK(onCreate.line == 6);
    // A bare word such as a handler name is kind Name, with the word as its text.
    CHECK(onCreate.value.kind == vcl::FormValue::Name);
    CHECK(onCreate.value.text == "FormCreate");

    REQUIRE(form.children.size() == 2);
    const vcl::FormObject& panel = form.children[0];
    CHECK(panel.name == "Panel1");
    CHECK(panel.className == "TPanel");
    CHECK(panel.line == 8);
    REQUIRE(panel.properties.size() == 1);
    CHECK(panel.properties[0].name == "Visible");
    CHECK(panel.properties[0].line == 9);
    // False is a Name like any other word; there is no separate kind for it.
    CHECK(panel.properties[0].value.kind == vcl::FormValue::Name);
    CHECK(panel.properties[0].value.text == "False");

    REQUIRE(panel.children.size() == 1);
    const vcl::FormObject& label = panel.children[0];
    CHECK(label.name == "Label1");
    CHECK(label.className == "TLabel");
    CHECK(label.line == 10);
    CHECK(label.children.empty());
    REQUIRE(label.properties.size() == 1);
    CHECK(label.properties[0].name == "Caption");
    CHECK(label.properties[0].line == 11);
    CHECK(label.properties[0].value.kind == vcl::FormValue::String);
    CHECK(label.properties[0].value.text == "Да");

    const vcl::FormObject& button = form.children[1];
    CHECK(button.name == "Button1");
    CHECK(button.className == "TButton");
    CHECK(button.line == 14);
    CHECK(button.properties.empty());
    CHECK(button.children.empty());
}

} // namespace

TEST_SUITE("the tree")
{
    TEST_CASE("a good resource gives its objects, properties and values with their lines")
    {
        struct Row {
            std::string_view name;
            std::string text;
        };
        // Each row is goodResource in another layout, and each must give the very same tree. In
        // the mixed row, the "end" lines end in CR, the Visible line in CR LF and the rest in LF.
        // In the tab row, each pair of spaces becomes one tab. In the next row, every pair of
        // spaces becomes U+00A0 and then each two of those become U+3000, so a one-level indent is
        // one no-break space and a two-level indent is one ideographic space.
        const std::vector<Row> rows = {
            {"line feeds", goodResource},
            {"carriage return and line feed", replaced(goodResource, "\n", "\r\n")},
            {"carriage returns alone", replaced(goodResource, "\n", "\r")},
            {"the three line ends mixed",
             replaced(replaced(goodResource, "end\n", "end\r"), "False\n", "False\r\n")},
            {"no line feed at the end", goodResource.substr(0, goodResource.size() - 1)},
            {"a byte order mark at the start", "\xEF\xBB\xBF" + goodResource},
            {"tabs for indents", replaced(goodResource, "  ", "\t")},
            {"no-break and ideographic spaces for indents",
             replaced(replaced(goodResource, "  ", "\u00A0"), "\u00A0\u00A0", "\u3000")},
            {"spaces at the ends of lines", replaced(goodResource, "\n", "  \n")},
            {"no spaces around '=' and ':'",
             replaced(replaced(goodResource, " = ", "="), ": T", ":T")},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            // The row's name is logged first, so a failing CHECK inside checkGoodTree names the
            // layout it came from.
            checkGoodTree(vcl::parseForm(row.text, resource));
        }
    }

    TEST_CASE("each kind of value")
    {
        struct Row {
            std::string_view value;
            vcl::FormValue::Kind kind;
            int integer;
            std::string_view text;
            Names items;
        };
        // Every field is checked for every row, so a value's unused fields must be empty: integer
        // 0 for strings, names and sets, and text "" for integers and sets. -2147483648 is written
        // as -2147483647 - 1 because 2147483648 does not fit in an int. Leading zeros do not count
        // against the range: the 23-digit row still gives 42. "''''" is a quote pair around one
        // doubled quote, so it gives one quote. A byte order mark inside a string is kept as text.
        const std::vector<Row> rows = {
            {"0", vcl::FormValue::Integer, 0, "", {}},
            {"-0", vcl::FormValue::Integer, 0, "", {}},
            {"007", vcl::FormValue::Integer, 7, "", {}},
            {"2147483647", vcl::FormValue::Integer, 2147483647, "", {}},
            {"-2147483648", vcl::FormValue::Integer, -2147483647 - 1, "", {}},
            {"00000000000000000000042", vcl::FormValue::Integer, 42, "", {}},
            {"''", vcl::FormValue::String, 0, "", {}},
            {"''''", vcl::FormValue::String, 0, "'", {}},
            {"'a = b: [c]'", vcl::FormValue::String, 0, "a = b: [c]", {}},
            {"'  inner spaces stay  '", vcl::FormValue::String, 0, "  inner spaces stay  ", {}},
            {"'Ну ладно'", vcl::FormValue::String, 0, "Ну ладно", {}},
            {"'\xEF\xBB\xBFmark'", vcl::FormValue::String, 0, "\xEF\xBB\xBFmark", {}},
            {"True", vcl::FormValue::Name, 0, "True", {}},
            {"_x1", vcl::FormValue::Name, 0, "_x1", {}},
            {"Кнопка1", vcl::FormValue::Name, 0, "Кнопка1", {}},
            {"[]", vcl::FormValue::Set, 0, "", {}},
            {"[ ]", vcl::FormValue::Set, 0, "", {}},
            {"[fsBold]", vcl::FormValue::Set, 0, "", {"fsBold"}},
            {"[ fsBold ,fsItalic, fsUnderline ]",
             vcl::FormValue::Set,
             0,
             "",
             {"fsBold", "fsItalic", "fsUnderline"}},
        };
        for (const Row& row : rows) {
            INFO(row.value);
            // valueOf requires the text to parse. A row that throws ends the whole test case, not
            // just its own checks.
            const vcl::FormValue value = valueOf(row.value);
            CHECK(value.kind == row.kind);
            CHECK(value.integer == row.integer);
            CHECK(value.text == row.text);
            CHECK(value.items == row.items);
            // word is the value as written, so "[ fsBold ,fsItalic, fsUnderline ]" keeps its odd
            // spacing even though its items are trimmed.
            CHECK(value.word == row.value);
        }
    }

    TEST_CASE("'end' ends an object only as a line of its own")
    {
        // "end = 1" and "endx = 2" are property lines whose names are end and endx. Only the last
        // line, whose one word is "end", closes the form.
        const vcl::FormObject form = vcl::parseForm("object Form1: TForm1\n"
                                                    "  end = 1\n"
                                                    "  endx = 2\n"
                                                    "  end\n",
                                                    resource);
        REQUIRE(form.properties.size() == 2);
        CHECK(form.properties[0].name == "end");
        CHECK(form.properties[1].name == "endx");
        // A line starting with the word "object" is always read as an object header, so "=" is
        // reported where a component name should be.
        CHECK(errorOf("object Form1: TForm1\n  object = 3\nend\n")
              == "TFORM1:2: expected a component name, found '='");
    }
}

TEST_SUITE("lines")
{
    // The splitter that the parser and a label's caption share; the parser then drops the
    // empty line after a line end at the end of the text (see the tree's cases above).
    TEST_CASE("a line ends at LF, CR or CR LF, and every line end begins a line")
    {
        struct Row {
            std::string_view text;
            std::vector<std::string_view> lines;
        };
        // One line more than there are line ends, so "" gives one empty line. Only a CR directly
        // before an LF forms one end. "a\n\rb" is LF then CR, two ends with an empty line between.
        // In "a\r\r\nb" the lone CR ends "a" and the CR LF ends an empty line. The splitter keeps
        // spaces; trimming is left to the parser.
        const std::vector<Row> rows = {
            {"", {""}},
            {"a", {"a"}},
            {"a\nb", {"a", "b"}},
            {"a\rb", {"a", "b"}},
            {"a\r\nb", {"a", "b"}},
            {"a\n\rb", {"a", "", "b"}},
            {"a\r\r\nb", {"a", "", "b"}},
            {"a\n\nb", {"a", "", "b"}},
            {"a\n", {"a", ""}},
            {"a\r", {"a", ""}},
            {"a\r\n", {"a", ""}},
            {"\r\n", {"", ""}},
            {"  a  \r  ", {"  a  ", "  "}},
        };
        for (const Row& row : rows) {
            INFO(row.text);
            CHECK(vcl::splitLines(row.text) == row.lines);
        }
    }

    TEST_CASE("a line end at the end of a resource begins no line")
    {
        // Line 3 is the last: a resource ending in one line end has no fourth, empty line.
        for (const std::string_view end : {"\n", "\r", "\r\n"}) {
            // The size is logged because the line end itself would print as a break; "\n" and "\r"
            // both log 1.
            INFO(end.size());
            CHECK(errorOf("object Form1: TForm1\n  Left = 1\n  Top = 2" + std::string(end))
                  == "TFORM1:3: expected 'end' for 'Form1', found the end of the resource");
        }
    }
}

TEST_SUITE("words")
{
    TEST_CASE("names of letters, numbers and '_', first a letter or '_'")
    {
        struct Row {
            std::string_view name;
            std::string_view component; // as a component's name
            std::string_view message;   // "" when it is a name
        };
        // A row with message "" must parse. Otherwise the message quotes the whole word after
        // "object", colon included, since the colon follows the name with no space. Letters of any
        // case, and digits after the first character, are accepted. A combining accent, a
        // zero-width space and a hyphen make the word no name.
        const std::vector<Row> rows = {
            {"ASCII letters and digits", "Button1", ""},
            {"'_' first", "_1", ""},
            {"Cyrillic", "Кнопка_Да", ""},
            {"a titlecase letter", "ǅx", ""},
            {"a superscript digit after the first", "x²", ""},
            {"a Roman numeral after the first", "xⅣ", ""},
            {"an Arabic-Indic digit after the first", "x٣", ""},
            {"a digit first", "1x", "TFORM1:1: expected a component name, found '1x:'"},
            {"a superscript digit first", "²x", "TFORM1:1: expected a component name, found '²x:'"},
            {"a combining accent", "е\u0301",
             "TFORM1:1: expected a component name, found 'е\u0301:'"},
            {"a zero-width space", "a\u200Bb",
             "TFORM1:1: expected a component name, found 'a\u200Bb:'"},
            {"a hyphen", "a-b", "TFORM1:1: expected a component name, found 'a-b:'"},
            // The reader has taken names a UTF-16 unit at a time: no character past U+FFFF is
            // a letter there.
            {"a letter past U+FFFF", "x𝐀", "TFORM1:1: expected a component name, found 'x𝐀:'"},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            // The name is followed straight by ':' and then a space, so the word a failure quotes
            // is the name with its colon, such as '1x:'.
            const std::string text = "object " + std::string(row.component) + ": TForm1\nend\n";
            CHECK(errorOf(text) == row.message);
        }
    }

    TEST_CASE("white space separates words and is trimmed from each line")
    {
        struct Row {
            std::string_view name;
            std::string_view space;
        };
        const std::vector<Row> rows = {
            {"tab", "\t"},
            {"no-break space", "\u00A0"},
            {"ogham space mark", "\u1680"},
            {"em space", "\u2003"},
            {"hair space", "\u200A"},
            {"line separator", "\u2028"},
            {"paragraph separator", "\u2029"},
            {"narrow no-break space", "\u202F"},
            {"medium mathematical space", "\u205F"},
            {"ideographic space", "\u3000"},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            const std::string s(row.space);
            const vcl::FormObject form =
                vcl::parseForm(s + "object" + s + "Form1:" + s + "TForm1" + s + "\n" + s + "Left"
                                   + s + "=" + s + "1" + s + "\n" + s + "end" + s + "\n",
                               resource);
            CHECK(form.name == "Form1");
            CHECK(form.className == "TForm1");
            REQUIRE(form.properties.size() == 1);
            CHECK(form.properties[0].name == "Left");
            CHECK(form.properties[0].value.integer == 1);
            // The first word of a line ends at it.
            CHECK(errorOf("form" + s + "Form1: TForm1\n")
                  == "TFORM1:1: expected 'object', found 'form'");
        }
    }

    TEST_CASE("other characters are not white space")
    {
        struct Row {
            std::string_view name;
            std::string_view character;
        };
        const std::vector<Row> rows = {
            {"zero-width space", "\u200B"},
            {"Mongolian vowel separator", "\u180E"},
            {"zero-width no-break space", "\uFEFF"},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            const std::string c(row.character);
            // Each character is appended to a word and must stay part of it. After a digit it
            // makes the word no whole number. After a name it makes an unexpected value. After
            // "end" the line is no longer a bare end and is read as a property name. U+FEFF is
            // skipped at the very start of a resource, but not here mid-line.
            CHECK(errorOf(withValue("1" + c)) == "TFORM1:2: '1" + c + "' is not a whole number");
            CHECK(errorOf(withValue("a" + c)) == "TFORM1:2: unexpected value 'a" + c + "'");
            CHECK(errorOf("object Form1: TForm1\n  Left = 1\nend" + c + "\n")
                  == "TFORM1:3: expected a property name, found 'end" + c + "'");
        }
    }
}

TEST_SUITE("errors")
{
    TEST_CASE("each syntax error names the resource, the line and the word")
    {
        struct Row {
            std::string_view name;
            std::string text;
            std::string_view message;
        };
        // Closing lines carry their line feed, so a row that adds `end` puts it on a line of its
        // own.
        const std::string end = "end\n";
        const std::string form = "object Form1: TForm1\n";
        const std::vector<Row> rows = {
            // the form's lines
            {"empty resource", "", "TFORM1:1: expected 'object', found the end of the resource"},
            {"blank lines only", "\n  \n\n",
             "TFORM1:3: expected 'object', found the end of the resource"},
            {"a byte order mark only", "\xEF\xBB\xBF",
             "TFORM1:1: expected 'object', found the end of the resource"},
            {"first line not an object", "form Form1: TForm1\nend\n",
             "TFORM1:1: expected 'object', found 'form'"},
            {"'object' in capitals", "OBJECT Form1: TForm1\nend\n",
             "TFORM1:1: expected 'object', found 'OBJECT'"},
            {"form's 'end' missing, line feed at the end", form + "  Left = 1\n",
             "TFORM1:2: expected 'end' for 'Form1', found the end of the resource"},
            {"form's 'end' missing, no line feed at the end", form + "  Left = 1",
             "TFORM1:2: expected 'end' for 'Form1', found the end of the resource"},
            {"form's 'end' missing, blank lines at the end", form + "  Left = 1\n\n\n",
             "TFORM1:4: expected 'end' for 'Form1', found the end of the resource"},
            {"inner object's 'end' missing", form + "  object Label1: TLabel\n",
             "TFORM1:2: expected 'end' for 'Label1', found the end of the resource"},
            {"form's 'end' taken by an inner object", form + "  object Label1: TLabel\n" + end,
             "TFORM1:3: expected 'end' for 'Form1', found the end of the resource"},
            {"text after the form's 'end'", form + end + "\nobject Label9: TLabel\n",
             "TFORM1:4: unexpected 'object' after the form's 'end'"},
            {"'End' in capitals", form + "End\n", "TFORM1:2: expected '=' after 'End'"},
            {"'end' with more", form + "end.\n",
             "TFORM1:2: expected a property name, found 'end.'"},
            {"'end' and a word", form + "end Form1\n", "TFORM1:2: expected '=' after 'end'"},

            // object lines
            {"object line without ':'", "object Form1 TForm1\nend\n",
             "TFORM1:1: expected ':' after 'Form1'"},
            {"object line with a name only", form + "  object Label1\n  end\n" + end,
             "TFORM1:2: expected ':' after 'Label1'"},
            {"object line with nothing after 'object'", "object\nend\n",
             "TFORM1:1: expected a component name, found ''"},
            {"object line without a name", "object : TForm1\nend\n",
             "TFORM1:1: expected a component name, found ':'"},
            {"component name with a dot", "object Form.1: TForm1\nend\n",
             "TFORM1:1: expected a component name, found 'Form.1:'"},
            {"object line without a class", "object Form1:\nend\n",
             "TFORM1:1: expected a class name after 'Form1:', found ''"},
            {"class name with a dot", "object Form1: vcl.TForm1\nend\n",
             "TFORM1:1: expected a class name after 'Form1:', found 'vcl.TForm1'"},

            // property lines
            {"property name alone, no '='", form + "  Left\n" + end,
             "TFORM1:2: expected '=' after 'Left'"},
            {"value without '='", form + "  Left 8\n" + end, "TFORM1:2: expected '=' after 'Left'"},
            {"property name starting with a digit", form + "  1Left = 8\n" + end,
             "TFORM1:2: expected a property name, found '1Left'"},
            {"empty part in a dotted name", form + "  Font..Height = -27\n" + end,
             "TFORM1:2: expected a property name, found 'Font..Height'"},
            {"dotted name ending in a dot", form + "  Font. = -27\n" + end,
             "TFORM1:2: expected a property name, found 'Font.'"},
            {"spaces inside a dotted name", form + "  Font . Height = -27\n" + end,
             "TFORM1:2: expected a property name, found 'Font'"},
            {"no property name", form + "  = 8\n" + end,
             "TFORM1:2: expected a property name, found '='"},
            {"nothing after '='", form + "  Left =\n" + end,
             "TFORM1:2: expected a value after '='"},

            // values
            {"unterminated string", withValue("'Вокринта"),
             "TFORM1:2: unterminated string 'Вокринта"},
            {"string closed by a doubled quote only", withValue("'Вокринта''"),
             "TFORM1:2: unterminated string 'Вокринта''"},
            {"a quote alone", withValue("'"), "TFORM1:2: unterminated string '"},
            {"text after a string", withValue("'Вокринта' x"),
             "TFORM1:2: unexpected 'x' after the string"},
            {"a second string", withValue("'a' 'b'"),
             "TFORM1:2: unexpected ''b'' after the string"},
            {"letters in a number", withValue("75px"), "TFORM1:2: '75px' is not a whole number"},
            {"a fraction", withValue("1.5"), "TFORM1:2: '1.5' is not a whole number"},
            {"a minus alone", withValue("-"), "TFORM1:2: '-' is not a whole number"},
            {"two minuses", withValue("--5"), "TFORM1:2: '--5' is not a whole number"},
            {"space after the minus", withValue("- 5"), "TFORM1:2: '- 5' is not a whole number"},
            {"a digit group separator", withValue("1,000"),
             "TFORM1:2: '1,000' is not a whole number"},
            {"number too large for an int", withValue("99999999999"),
             "TFORM1:2: '99999999999' is not a whole number"},
            {"one past the largest int", withValue("2147483648"),
             "TFORM1:2: '2147483648' is not a whole number"},
            {"one below the smallest int", withValue("-2147483649"),
             "TFORM1:2: '-2147483649' is not a whole number"},
            {"digits that are not ASCII", withValue("٣"), "TFORM1:2: '٣' is not a whole number"},
            {"ASCII digits, then one that is not", withValue("1٣"),
             "TFORM1:2: '1٣' is not a whole number"},
            {"a hexadecimal number", withValue("0x1F"), "TFORM1:2: '0x1F' is not a whole number"},
            {"a plus", withValue("+5"), "TFORM1:2: unexpected value '+5'"},
            {"a dotted name", withValue("a.b"), "TFORM1:2: unexpected value 'a.b'"},
            {"two names", withValue("bsSingle bsSizeable"),
             "TFORM1:2: unexpected value 'bsSingle bsSizeable'"},
            {"set without ']'", withValue("[biSystemMenu, biMinimize"),
             "TFORM1:2: expected ']' to close [biSystemMenu, biMinimize"},
            {"'[' alone", withValue("["), "TFORM1:2: expected ']' to close ["},
            {"empty item in a set", withValue("[biSystemMenu,]"),
             "TFORM1:2: expected a name in the set, found ''"},
            {"two words as one item", withValue("[fsBold fsItalic]"),
             "TFORM1:2: expected a name in the set, found 'fsBold fsItalic'"},
            {"a number in a set", withValue("[1]"),
             "TFORM1:2: expected a name in the set, found '1'"},
            {"a set in a set", withValue("[[a]]"),
             "TFORM1:2: expected a name in the set, found '[a]'"},
        };
        // In the value rows, a string closed only by a doubled quote never closes. A second string
        // is quoted with its own quotes, hence ''b''. '-', digits of other scripts and "0x1F"
        // reach the whole-number check, while "+5" is just an unexpected value. Set items are
        // split only at commas, so "fsBold fsItalic" stays one item. The outer brackets are the
        // value's first and last characters, so "[[a]]" yields the item "[a]".
        for (const Row& row : rows) {
            INFO(row.name);
            // A row whose text parses compares "" with its message and fails under its logged
            // name.
            CHECK(errorOf(row.text) == row.message);
        }
    }

    TEST_CASE("text that is not UTF-8 stops at its line")
    {
        struct Row {
            std::string_view name;
            std::string_view bytes; // put in the caption on line 3
        };
        const std::vector<Row> rows = {
            {"bytes that are never UTF-8", "\xFF\xFE"},
            {"a continuation byte alone", "\x80"},
            {"C0, an overlong lead", "\xC0\xAF"},
            {"C1, an overlong lead", "\xC1\xBF"},
            {"overlong three bytes", "\xE0\x80\xAF"},
            {"overlong four bytes", "\xF0\x8F\xBF\xBF"},
            {"a surrogate", "\xED\xA0\x80"},
            {"the last surrogate", "\xED\xBF\xBF"},
            {"past U+10FFFF", "\xF4\x90\x80\x80"},
            {"F5, never a lead", "\xF5\x80\x80\x80"},
            {"a lead without its continuation", "\xD0x"},
            {"a three-byte sequence cut short", "\xE2\x82"},
            {"a four-byte sequence cut short", "\xF0\x9F\x98"},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            const std::string caption = "  Caption = '" + std::string(row.bytes) + "'\n";
            CHECK(errorOf("object Form1: TForm1\n  Left = 1\n" + caption + "end\n")
                  == "TFORM1:3: the resource is not UTF-8 text");
        }
    }

    TEST_CASE("a sequence cut short by a line feed or by the end of the text")
    {
        struct Row {
            std::string_view name;
            std::string text;
            std::string_view message;
        };
        const std::vector<Row> rows = {
            {"before a line feed", "object Form1: TForm1\n  Left = 1\xE2\x82\nend\n",
             "TFORM1:2: the resource is not UTF-8 text"},
            {"at the end of the text", "object Form1: TForm1\n  Left = 1\nend\xF0\x9F",
             "TFORM1:3: the resource is not UTF-8 text"},
            {"a byte order mark cut short", "\xEF\xBB", "TFORM1:1: the resource is not UTF-8 text"},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            CHECK(errorOf(row.text) == row.message);
        }
    }

    TEST_CASE("a control character stops at its line, in a string or out of one")
    {
        struct Row {
            std::string_view name;
            std::string text;
            std::string_view message;
        };
        using namespace std::string_literals;
        const std::string form = "object Form1: TForm1\n";
        // Each control is named by its code point as U+ and four hex digits, whether it comes as
        // one byte or as a two-byte C1 sequence, and whether it appears as an indent, in a name,
        // after a number, in a string or alone on a line. A vertical tab and U+0085 are not white
        // space. A tab, though white space elsewhere, has its own message inside a string, which
        // quotes the string.
        const std::vector<Row> rows = {
            {"NUL after a number", form + "  Left = 8\0garbage\nend\n"s,
             "TFORM1:2: the control character U+0000 in the text"},
            {"NUL in a string", form + "  Caption = 'a\0b'\nend\n"s,
             "TFORM1:2: the control character U+0000 in the text"},
            {"NUL in a name", form + "  Left\0 = 8\nend\n"s,
             "TFORM1:2: the control character U+0000 in the text"},
            {"a bell in a string", form + "  Caption = 'a\ab'\nend\n",
             "TFORM1:2: the control character U+0007 in the text"},
            {"a vertical tab for an indent", form + "\v Left = 8\nend\n",
             "TFORM1:2: the control character U+000B in the text"},
            {"a form feed between lines", form + "\f\nend\n",
             "TFORM1:2: the control character U+000C in the text"},
            {"an escape", form + "end\x1B\n", "TFORM1:2: the control character U+001B in the text"},
            {"DEL", form + "  Caption = '\x7F'\nend\n",
             "TFORM1:2: the control character U+007F in the text"},
            {"the first C1 control", form + "  Caption = '\xC2\x80'\nend\n",
             "TFORM1:2: the control character U+0080 in the text"},
            {"next line (U+0085) for an indent", form + "\xC2\x85Left = 8\nend\n",
             "TFORM1:2: the control character U+0085 in the text"},
            {"the last C1 control", form + "end\xC2\x9F",
             "TFORM1:2: the control character U+009F in the text"},
            {"a tab in a string", form + "  Caption = 'a\tb'\nend\n",
             "TFORM1:2: a tab in the string 'a\tb'"},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            CHECK(errorOf(row.text) == row.message);
        }
    }

    TEST_CASE("the last and the first code points of UTF-8 are text")
    {
        const std::vector<std::string_view> characters = {
            "\x7E",         "\xC2\xA0",     "\xDF\xBF",         "\xE0\xA0\x80",     "\xED\x9F\xBF",
            "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
        };
        for (const std::string_view c : characters) {
            const std::string caption(c);
            INFO(caption);
            // Quoting the character puts it in a string, so it passes only if the parser neither
            // rejects its bytes nor changes them in text.
            CHECK(valueOf("'" + caption + "'").text == caption);
        }
    }
}

TEST_SUITE("bounds")
{
    // A form with `depth` levels of objects, the form's own included.
    std::string nested(int depth)
    {
        std::string text;
        for (int level = 1; level <= depth; ++level)
            text += "object A" + std::to_string(level) + ": TPanel\n";
        for (int level = 1; level <= depth; ++level)
            text += "end\n";
        return text;
    }

    TEST_CASE("objects nest up to a fixed depth")
    {
        const vcl::FormObject form = vcl::parseForm(nested(vcl::maxFormDepth), resource);
        const vcl::FormObject* deepest = &form;
        // The form itself counts as level 1. The loop follows the first child down, which is the
        // only child at each level.
        int depth = 1;
        while (!deepest->children.empty()) {
            deepest = &deepest->children.front();
            ++depth;
        }
        CHECK(depth == vcl::maxFormDepth);
        CHECK(errorOf(nested(vcl::maxFormDepth + 1))
              == "TFORM1:33: objects nested deeper than 32 levels");
        // Far deeper is refused as soon as the limit is passed, with no deep recursion.
        CHECK(errorOf(nested(20000)) == "TFORM1:33: objects nested deeper than 32 levels");
    }

    TEST_CASE("a resource up to a fixed size")
    {
        // The form, then blank lines of spaces up to the size.
        const std::string form = "object Form1: TForm1\nend\n";
        // Each blank line is 99 spaces and a line feed, 100 bytes in all.
        const std::string line(99, ' ');
        std::string text = form;
        // With the 25-byte form and a 1048576-byte limit, this adds 10485 lines and reaches
        // 1048525 bytes. The last 51 bytes are then spaces with no line end, so the text ends in
        // one more line.
        while (text.size() + line.size() + 1 <= vcl::maxFormSize)
            text += line + '\n';
        text += std::string(vcl::maxFormSize - text.size(), ' ');
        REQUIRE(text.size() == vcl::maxFormSize);
        CHECK(vcl::parseForm(text, resource).name == "Form1");
        // The padding after the last line feed forms one more line, hence lines + 1 below. That
        // line is the one where the extra byte falls.
        const auto lines = std::count(text.begin(), text.end(), '\n');
        CHECK(errorOf(text + " ")
              == "TFORM1:" + std::to_string(lines + 1)
                     + ": the resource is larger than 1048576 bytes");
        // Far larger is refused with the same line, the one where the limit falls.
        CHECK(errorOf(text + std::string(10 * vcl::maxFormSize, 'x'))
              == "TFORM1:" + std::to_string(lines + 1)
                     + ": the resource is larger than 1048576 bytes");
    }

    TEST_CASE("a string up to a fixed length")
    {
        const std::string longest(vcl::maxStringLength, 'x');
        CHECK(valueOf("'" + longest + "'").text == longest);
        // A doubled quote is one byte of the string.
        const std::string quotes(2 * vcl::maxStringLength, '\'');
        // 8192 quote characters between the outer quotes pair up into exactly 4096 quotes, the
        // most a string may hold.
        CHECK(valueOf("'" + quotes + "'").text == std::string(vcl::maxStringLength, '\''));
        // 4097 x's is one byte over. The message shows the opening quote and 39 x's, 40
        // characters, then "…".
        CHECK(errorOf(withValue("'" + longest + "x'"))
              == "TFORM1:2: a string longer than 4096 bytes: '" + std::string(39, 'x') + "…");
    }

    TEST_CASE("a long word is cut in messages")
    {
        struct Row {
            std::string_view name;
            std::string text;
            std::string message;
        };
        const std::string form = "object Form1: TForm1\n";
        // 200 Cyrillic letters of two bytes each, so substr(0, 39 * 2) below is 39 whole letters.
        const std::string cyrillic = [] {
            std::string word;
            for (int i = 0; i < 200; ++i)
                word += "ж";
            return word;
        }();
        // A quoted word keeps its first 40 characters and gains "…" only when more follow. The
        // first row shows "1" and 39 x's, and the 40-digit number stays whole. Characters are
        // counted, not bytes, and never cut in half: "-" and 39 letters is 79 bytes.
        const std::vector<Row> rows = {
            {"a property name", form + "  1" + std::string(100000, 'x') + " = 8\nend\n",
             "TFORM1:2: expected a property name, found '1" + std::string(39, 'x') + "…'"},
            {"Cyrillic letters cut whole", form + "  -" + cyrillic + " = 8\nend\n",
             "TFORM1:2: expected a property name, found '-" + cyrillic.substr(0, 39 * 2) + "…'"},
            {"a number", withValue(std::string(100000, '7')),
             "TFORM1:2: '" + std::string(40, '7') + "…' is not a whole number"},
            {"a word of exactly 40 characters is whole", withValue(std::string(40, '7')),
             "TFORM1:2: '" + std::string(40, '7') + "' is not a whole number"},
            {"an unterminated string", withValue("'" + std::string(1000, 'y')),
             "TFORM1:2: unterminated string '" + std::string(39, 'y') + "…"},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            CHECK(errorOf(row.text) == row.message);
        }
    }
}
