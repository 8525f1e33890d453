#pragma once

// What the quiz says: the heading, the question, the five choices and the verdict for each,
// and the rule that picks the verdict for the current selection. No choice is correct.
//
// Texts are UTF-8. A verdict's lines are separated by a single carriage return, with no
// separator after the last line; trailing blanks at the ends of lines are part of the text.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quiz {

inline constexpr std::string_view heading = "Вокринта";
inline constexpr std::string_view questionLine1 = "Сколько нужно спектрумистов,";
inline constexpr std::string_view questionLine2 = "чтобы вкрутить одну лампочку";

struct Choice {
    std::string_view caption;
    std::string_view verdict;
};

inline constexpr std::size_t choiceCount = 5;

// In display order, top to bottom.
extern const std::array<Choice, choiceCount> choices;

// The choice selected when the quiz starts.
inline constexpr std::size_t initialChoice = 0;

// Tests every choice in display order and, for each selected one, takes its verdict, so with
// exactly one selected the result is that choice's verdict. With none selected there is no
// verdict, and whatever was shown before stays.
std::optional<std::string_view> verdictFor(const std::array<bool, choiceCount>& selected);

} // namespace quiz
