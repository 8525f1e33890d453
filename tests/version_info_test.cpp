// The reader of the program's VERSIONINFO: good texts with either line end, and each
// malformed one with its message.
//
// Tables of cases are loops over rows; each row's name is logged, so a failure names its row.

#include "VersionInfo.h"

#include <doctest/doctest.h>

#include <string>
#include <string_view>

namespace {

const std::string goodVersionInfo = "# made by the build\n"
                                    "ProductName=Vokrinta\n"
                                    "InternalName=vokrinta\n"
                                    "\n"
                                    "ProductVersion=1.2.3\n"
                                    "FileDescription=A quiz = a joke\n"
                                    "AppId=org.example.Quiz\n";

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    // The next search starts past the text just inserted, so a `to` that holds `from` (as "\r\n"
    // holds "\n") is never replaced again: "a\nb\n" becomes "a\r\nb\r\n" and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST_CASE("a good VERSIONINFO gives every field")
{
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"LF", goodVersionInfo},
        {"CRLF", replaced(goodVersionInfo, "\n", "\r\n")},
        {"no newline at the end", goodVersionInfo.substr(0, goodVersionInfo.size() - 1)},
    };
    for (const auto& row : rows) {
        INFO(row.name);
        const vcl::TVersionInfo info = vcl::parseVersionInfo(row.text, "VERSIONINFO");
        CHECK(info.productName == "Vokrinta");
        CHECK(info.internalName == "vokrinta");
        CHECK(info.productVersion == "1.2.3");
        // The value keeps its own '=' and spaces, so only the first '=' on a line may split key
        // from value.
        CHECK(info.fileDescription == "A quiz = a joke");
        CHECK(info.appId == "org.example.Quiz");
    }
}

TEST_CASE("a malformed VERSIONINFO is refused with a message naming its line")
{
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } rows[] = {
        {"empty", "", "VERSIONINFO: ProductName is missing"},
        {"a key missing", replaced(goodVersionInfo, "AppId=org.example.Quiz\n", ""),
         "VERSIONINFO: AppId is missing"},
        {"no '='", goodVersionInfo + "Comments\n", "VERSIONINFO line 8: expected Key=Value"},
        {"no key", goodVersionInfo + "=value\n", "VERSIONINFO line 8: expected Key=Value"},
        {"no value", replaced(goodVersionInfo, "1.2.3", ""),
         "VERSIONINFO line 5: ProductVersion has no value"},
        {"unknown key", goodVersionInfo + "Comments=none\n",
         "VERSIONINFO line 8: unknown key 'Comments'"},
        {"key twice", goodVersionInfo + "InternalName=other\n",
         "VERSIONINFO line 8: InternalName given twice"},
        {"key in another case", replaced(goodVersionInfo, "AppId", "appid"),
         "VERSIONINFO line 7: unknown key 'appid'"},
    };
    for (const auto& row : rows) {
        INFO(row.name);
        // If parsing throws nothing, the message stays "accepted", and the CHECK then reports that
        // rather than an empty string.
        std::string message = "accepted";
        try {
            vcl::parseVersionInfo(row.text, "VERSIONINFO");
        } catch (const vcl::EStartupError& e) {
            message = e.what();
        }
        CHECK(message == row.message);
    }
}
