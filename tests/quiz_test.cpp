// The quiz itself: its texts, the rule that picks a verdict, and the random jumps of "Да".
//
// Tables of cases are loops over rows; each row's name is logged, so a failure names its row.
// A check that fails inside a row's long loop ends that loop, not the other rows.

#include "Placement.h"
#include "Quiz.h"
#include "Random.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

using Lines = std::vector<std::string_view>;

// Lists print as {"a", "b"} in failure messages.
template <>
struct doctest::StringMaker<Lines> {
    // The returned doctest::String is built from out's characters while out is still alive, so
    // nothing points into the local string afterwards.
    static doctest::String convert(const Lines& lines)
    {
        std::string out = "{";
        // The first element gets only its opening quote, and every later one gets ", " before it,
        // so {"a", "b"} prints as {"a", "b"} with no trailing comma.
        for (std::size_t i = 0; i < lines.size(); ++i)
            out.append(i ? ", \"" : "\"").append(lines[i]).append("\"");
        out += "}";
        return out.c_str();
    }
};

namespace {

// Characters as the user reads them: code points of the UTF-8 text, not bytes.
std::size_t codePoints(std::string_view utf8)
{
    // Counts every byte that is not a UTF-8 continuation byte (bit pattern 10xxxxxx), so each code
    // point counts once: a two-byte Cyrillic letter adds 1, and ASCII adds 1 per byte.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    }));
}

// The parts between separators, empty ones included.
Lines split(std::string_view text, char separator)
{
    Lines parts;
    // Each pass takes the text from start up to the next separator. When find returns npos, end -
    // start is huge, but substr clamps it to the rest, so the tail becomes the last part.
    // Examples: "a\r\rb" gives {"a", "", "b"}, and "" gives {""}.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The separator goes only between items, so join(split(t, c), c) gives back t; the verdict test
// relies on that round trip.
std::string join(const Lines& lines, char separator)
{
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            joined += separator;
        joined += lines[i];
    }
    return joined;
}

using Selection = std::array<bool, quiz::choiceCount>;

// Pearson's statistic for `draws` values below `bound`, counted in `buckets` equal ranges.
double chiSquare(quiz::Random& random, std::uint32_t bound, int buckets, int draws)
{
    std::vector<int> counts(static_cast<std::size_t>(buckets), 0);
    for (int i = 0; i < draws; ++i) {
        const std::uint64_t value = random.draw(bound);
        // Maps a value in [0, bound) to bucket value * buckets / bound, in 64 bits so the product
        // cannot overflow. With bound 0xC0000000 and 3 buckets, values below 0x40000000 land in
        // bucket 0.
        ++counts[static_cast<std::size_t>(value * static_cast<std::uint64_t>(buckets) / bound)];
    }
    // The count each bucket gets under uniform draws; the callers below pass draws = buckets *
    // 2000, so this is 2000.
    const double expected = double(draws) / buckets;
    double statistic = 0;
    // Sums (observed - expected)^2 / expected over the buckets; the sum is zero only when every
    // bucket is hit exactly as often as expected.
    for (const int count : counts)
        statistic += (count - expected) * (count - expected) / expected;
    return statistic;
}

} // namespace

TEST_SUITE("texts")
{
    TEST_CASE("the heading and the question")
    {
        CHECK(quiz::heading == "Вокринта");
        CHECK(quiz::questionLine1 == "Сколько нужно спектрумистов,");
        CHECK(quiz::questionLine2 == "чтобы вкрутить одну лампочку");
    }

    TEST_CASE("the captions of the choices, top to bottom")
    {
        Lines captions;
        for (const quiz::Choice& choice : quiz::choices)
            captions.push_back(choice.caption);
        // The index in this list is the display order that verdictFor uses below, so the order of
        // the captions matters as much as their text.
        CHECK(captions == Lines{"1", "2", "4", "8", "16"});
    }

    TEST_CASE("each choice's verdict: its lines, separated by a carriage return")
    {
        struct Row {
            std::string_view name;
            std::size_t choice;
            Lines lines;
            // Counted by codePoints over the whole verdict, so each carriage return between lines
            // adds 1 as well.
            std::size_t length; // in code points
        };
        const std::vector<Row> rows = {
            {"one: the demoparty stream",
             0,
             {"Ответ неправильный.", "Один спектрумист не ", "сможет закрутить ",
              "лампочку, потому что он ", "будет смотреть ", "трансляцию демопати"},
             119},
            {"two: one watches, one left for the party",
             1,
             {"Ответ неправильный.", "Два спектрумиста не ", "смогут закрутить ",
              "лампочку, так как первый ", "смотрит трансляцию, ", "а второй уехал на пати"},
             128},
            {"four: the deadline has passed",
             2,
             {"Ответ неправильный.", "Четыре спектрумиста не ", "смогут закрутить ",
              "лампочку, так как ", "дедлаин прошел, а дема ", "готова только на половину"},
             130},
            {"eight: shouting AMIGA",
             3,
             {"Ответ неправильный.", "Восемь спектрумистов не ", "смогут закрутить ",
              "лампочку, так как ", "будут кричать ", "АМИИИГААААА!!!"},
             111},
            {"sixteen: four-bit, seven lines",
             4,
             {"Ответ неправильный.", "Шестнадцать ", "спектрумистов не смогут ",
              "закрутить лампочку, так ", "как спектрумисты, ", "закручивающие лампочку",
              "4-х битные."},
             136},
        };
        for (const Row& row : rows) {
            // Attaches the row's name to any failure in this iteration.
            INFO(row.name);
            const std::string_view verdict = quiz::choices[row.choice].verdict;
            // The checks after this one restate single properties of the same text, so a mismatch
            // shows which of them broke.
            CHECK(verdict == join(row.lines, '\r'));
            // Matching the count of the given lines shows that no line itself holds a '\r'.
            CHECK(split(verdict, '\r').size() == row.lines.size());
            CHECK(codePoints(verdict) == row.length);
            CHECK(split(verdict, '\r').front() == "Ответ неправильный.");
            CHECK(verdict.find('\n') == std::string_view::npos);
            // A trailing separator would make split yield an empty last line.
            CHECK_FALSE(verdict.ends_with('\r'));
        }
    }
}

TEST_SUITE("the verdict rule")
{
    TEST_CASE("the last selected choice in display order gives the verdict")
    {
        struct Row {
            std::string_view name;
            Selection selected;
            int verdict; // the choice whose verdict is shown; -1 for none
        };
        // The rows cover each single choice, no choice at all ({} makes every bool false), and
        // mixes in which the highest selected index wins whatever lies below it.
        const Row rows[] = {
            {"only 1 selected", {true, false, false, false, false}, 0},
            {"only 2 selected", {false, true, false, false, false}, 1},
            {"only 4 selected", {false, false, true, false, false}, 2},
            {"only 8 selected", {false, false, false, true, false}, 3},
            {"only 16 selected", {false, false, false, false, true}, 4},
            {"nothing selected: no verdict", {}, -1},
            {"1 and 4: the later one wins", {true, false, true, false, false}, 2},
            {"2 and 16: the last one wins", {false, true, false, false, true}, 4},
            {"all selected: 16 wins", {true, true, true, true, true}, 4},
            {"all but 16: 8 wins", {true, true, true, true, false}, 3},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            const std::optional<std::string_view> result = quiz::verdictFor(row.selected);
            if (row.verdict < 0) {
                CHECK_FALSE(result.has_value());
                continue;
            }
            CHECK(result.has_value());
            // The dereference is guarded so that a missing value fails only through the CHECK
            // above, not by reading an empty optional.
            if (result)
                CHECK(*result == quiz::choices[static_cast<std::size_t>(row.verdict)].verdict);
        }
    }

    TEST_CASE("the quiz starts at the first choice")
    {
        CHECK(quiz::initialChoice == std::size_t{0});
        CHECK(quiz::choices[quiz::initialChoice].caption == "1");
    }
}

TEST_SUITE("the random source")
{
    TEST_CASE("a draw stays below its bound")
    {
        struct Row {
            std::string_view name;
            std::uint32_t bound;
        };
        const Row rows[] = {
            {"bound 1: always 0", 1},
            {"bound 2", 2},
            {"bound 100: the top edges", 100},
            {"bound 140: the left edges", 140},
            {"bound 2^31+1: nearly half the products rejected", 0x80000001u},
            {"bound 0xFFFFFFFF: the largest", 0xFFFFFFFFu},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            // Each row gets a fresh generator with the same seed, so its sequence does not depend
            // on the rows before it.
            quiz::Random random(20240607u);
            std::uint32_t largest = 0;
            bool below = true;
            // The loop stops at the first value out of range, so a broken row reports once instead
            // of up to 20000 times.
            for (int i = 0; i < 20000 && below; ++i) {
                const std::uint32_t value = random.draw(row.bound);
                CAPTURE(i);
                CHECK(value < row.bound);
                below = value < row.bound;
                // Tracked for the check that the upper half is reached; bound / 2 is integer
                // division, so for bound 1 the check is 0 >= 0.
                largest = std::max(largest, value);
            }
            // Not stuck low either: the upper half is reached (for bound 1, 0 is all there is).
            if (below)
                CHECK(largest >= row.bound / 2);
        }
    }

    TEST_CASE("draws are uniform")
    {
        struct Row {
            std::string_view name;
            std::uint32_t bound;
            int buckets;
        };
        const Row rows[] = {
            {"left edges, one bucket per value", 140, 140},
            {"top edges, one bucket per value", 100, 100},
            // A plain modulo would make the lowest third twice as likely as each of the others.
            {"bound 3*2^30 in thirds: no modulo bias", 0xC0000000u, 3},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            quiz::Random random(12345u);
            // With 2000 draws per bucket, this makes 280000 draws for bound 140, 200000 for bound
            // 100 and 6000 for the thirds.
            const double statistic = chiSquare(random, row.bound, row.buckets, row.buckets * 2000);
            // Far beyond the 0.1% point for these degrees of freedom; a skewed draw lands well
            // past it.
            const double freedom = row.buckets - 1;
            // The chi-square mean is freedom and its spread is sqrt(2 * freedom), so this bound is
            // six spreads above the mean plus 10. For 139 degrees it is about 139 + 100 + 10 =
            // 249; for 2 degrees it is 2 + 12 + 10 = 24.
            const double critical = freedom + 6 * std::sqrt(2 * freedom) + 10;
            CHECK_MESSAGE(statistic < critical,
                          "chi-square " << statistic << ", critical " << critical);
        }
    }

    TEST_CASE("a seed fixes the sequence")
    {
        quiz::Random a(7u);
        quiz::Random b(7u);
        std::vector<std::uint32_t> first;
        for (int i = 0; i < 1000; ++i) {
            CAPTURE(i);
            first.push_back(a.draw(140));
            // REQUIRE ends the whole test case at the first mismatch, and CAPTURE names the index
            // where it happened.
            REQUIRE(b.draw(140) == first.back());
        }
        // Seeding again starts the same sequence over.
        a.seed(7u);
        for (int i = 0; i < 1000; ++i) {
            CAPTURE(i);
            REQUIRE(a.draw(140) == first[static_cast<std::size_t>(i)]);
        }
    }

    TEST_CASE("a raw value that would favour some results is drawn again")
    {
        // Mulberry32 steps its state by this constant for every raw value it gives.
        constexpr std::uint32_t step = 0x6D2B79F5u;
        // From this state the first raw value falls in the few that the multiply-and-reject
        // method throws away for both of Да's bounds (found by a search over the states); from
        // state 1 it does not.
        constexpr std::uint32_t biased = 5940348u;
        // These are the two bounds Да draws with: 140 for the left edge and 100 for the top edge.
        for (const std::uint32_t bound : {140u, 100u}) {
            CAPTURE(bound);
            quiz::Random rejecting(biased);
            const std::uint32_t value = rejecting.draw(bound);
            CHECK(value < bound);
            // Two steps (added in uint32_t, so modulo 2^32) mean two raw values were used: the
            // first was rejected and the second was accepted.
            CHECK(rejecting.state() == biased + 2 * step);
            // The value is the one the next raw value gives.
            CHECK(value == quiz::Random(biased + step).draw(bound));

            quiz::Random plain(1u);
            plain.draw(bound);
            // From state 1 the first raw value is accepted, so exactly one step is taken.
            CHECK(plain.state() == 1u + step);
        }
    }

    TEST_CASE("different seeds give different sequences")
    {
        quiz::Random a(1u);
        quiz::Random b(2u);
        int same = 0;
        // With the largest bound, two sequences that differ match at the same index only by rare
        // chance, so even one match points to sequences that overlap.
        for (int i = 0; i < 1000; ++i)
            same += a.draw(0xFFFFFFFFu) == b.draw(0xFFFFFFFFu);
        CHECK(same == 0);
    }
}

TEST_SUITE("where Да jumps")
{
    TEST_CASE("a jump draws the left edge, then the top edge")
    {
        struct Row {
            std::string_view name;
            std::uint32_t seed;
        };
        const Row rows[] = {
            {"seed 0", 0},
            {"seed 1", 1},
            {"seed 0xDEADBEEF", 0xDEADBEEFu},
            {"seed 0xFFFFFFFF", 0xFFFFFFFFu},
        };
        for (const Row& row : rows) {
            INFO(row.name);
            quiz::Random jumps(row.seed);
            // This generator replays what a jump should draw, left then top, so that each place
            // can be compared value by value.
            quiz::Random direct(row.seed);
            bool same = true;
            // The loop stops at the first mismatch, since every later place would differ as well.
            for (int i = 0; i < 200 && same; ++i) {
                const quiz::Place place = quiz::nextPlace(jumps);
                const auto left = static_cast<int>(direct.draw(140));
                const auto top = static_cast<int>(direct.draw(100));
                CAPTURE(i);
                CHECK(place.left == left);
                CHECK(place.top == top);
                same = place.left == left && place.top == top;
            }
            // Equal states show that a jump used exactly the same raw values as the two direct
            // draws, no more.
            if (same)
                CHECK(jumps.state() == direct.state());
        }
    }

    TEST_CASE("jumps reach every place in the range and no other")
    {
        quiz::Random random(99u);
        // One extra slot each, at index 140 and 100, which the last checks require to stay empty.
        std::array<int, 141> lefts{};
        std::array<int, 101> tops{};
        for (int i = 0; i < 20000; ++i) {
            const quiz::Place place = quiz::nextPlace(random);
            CAPTURE(i);
            REQUIRE((place.left >= 0 && place.left < 140));
            REQUIRE((place.top >= 0 && place.top < 100));
            // The 57 x 25 button stays inside the 204 x 135 client area.
            REQUIRE(place.left + 57 <= 204);
            REQUIRE(place.top + 25 <= 135);
            ++lefts[static_cast<std::size_t>(place.left)];
            ++tops[static_cast<std::size_t>(place.top)];
        }
        // 20000 jumps give about 143 per left value and 200 per top value, so a value that is
        // never reached points to a narrowed or skewed range.
        for (int left = 0; left < 140; ++left) {
            CAPTURE(left);
            REQUIRE(lefts[static_cast<std::size_t>(left)] > 0);
        }
        for (int top = 0; top < 100; ++top) {
            CAPTURE(top);
            REQUIRE(tops[static_cast<std::size_t>(top)] > 0);
        }
        CHECK(lefts[140] == 0);
        CHECK(tops[100] == 0);
    }
}
