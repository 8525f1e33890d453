// The quiz itself: its texts, the rule that picks a verdict, and the random jumps of "Да".

#include "Placement.h"
#include "Quiz.h"
#include "Random.h"

#include <QStringList>
#include <QTest>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Characters as the user reads them: code points, not bytes or UTF-16 units.
qsizetype codePoints(const QString& s)
{
    return s.toUcs4().size();
}

using Selection = std::array<bool, quiz::choiceCount>;

// Pearson's statistic for `draws` values below `bound`, counted in `buckets` equal ranges.
double chiSquare(quiz::Random& random, std::uint32_t bound, int buckets, int draws)
{
    std::vector<int> counts(static_cast<std::size_t>(buckets), 0);
    for (int i = 0; i < draws; ++i) {
        const std::uint64_t value = random.draw(bound);
        ++counts[static_cast<std::size_t>(value * static_cast<std::uint64_t>(buckets) / bound)];
    }
    const double expected = double(draws) / buckets;
    double statistic = 0;
    for (const int count : counts)
        statistic += (count - expected) * (count - expected) / expected;
    return statistic;
}

} // namespace

Q_DECLARE_METATYPE(Selection)

class QuizTest : public QObject {
    Q_OBJECT

private slots:
    void fixedTexts();
    void captions();
    void verdicts_data();
    void verdicts();

    void verdictRule_data();
    void verdictRule();
    void startsAtTheFirstChoice();

    void drawStaysBelowTheBound_data();
    void drawStaysBelowTheBound();
    void drawIsUniform_data();
    void drawIsUniform();
    void seedFixesTheSequence();
    void differentSeedsDiffer();

    void placeDrawsLeftThenTop_data();
    void placeDrawsLeftThenTop();
    void placesCoverTheWholeRange();
};

void QuizTest::fixedTexts()
{
    QCOMPARE(text(quiz::heading), QStringLiteral("Вокринта"));
    QCOMPARE(text(quiz::questionLine1), QStringLiteral("Сколько нужно спектрумистов,"));
    QCOMPARE(text(quiz::questionLine2), QStringLiteral("чтобы вкрутить одну лампочку"));
}

void QuizTest::captions()
{
    QStringList captions;
    for (const quiz::Choice& choice : quiz::choices)
        captions << text(choice.caption);
    QCOMPARE(captions, (QStringList{"1", "2", "4", "8", "16"}));
}

void QuizTest::verdicts_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("length");

    QTest::newRow("one: the demoparty stream")
        << 0
        << QStringList{"Ответ неправильный.",      "Один спектрумист не ", "сможет закрутить ",
                       "лампочку, потому что он ", "будет смотреть ",      "трансляцию демопати"}
        << 119;
    QTest::newRow("two: one watches, one left for the party")
        << 1 << QStringList{"Ответ неправильный.",  "Два спектрумиста не ",
                            "смогут закрутить ",    "лампочку, так как первый ",
                            "смотрит трансляцию, ", "а второй уехал на пати"}
        << 128;
    QTest::newRow("four: the deadline has passed")
        << 2 << QStringList{"Ответ неправильный.",     "Четыре спектрумиста не ",
                            "смогут закрутить ",       "лампочку, так как ",
                            "дедлаин прошел, а дема ", "готова только на половину"}
        << 130;
    QTest::newRow("eight: shouting AMIGA")
        << 3 << QStringList{"Ответ неправильный.", "Восемь спектрумистов не ", "смогут закрутить ",
                            "лампочку, так как ",  "будут кричать ",           "АМИИИГААААА!!!"}
        << 111;
    QTest::newRow("sixteen: four-bit, seven lines") << 4
                                                    << QStringList{"Ответ неправильный.",
                                                                   "Шестнадцать ",
                                                                   "спектрумистов не смогут ",
                                                                   "закрутить лампочку, так ",
                                                                   "как спектрумисты, ",
                                                                   "закручивающие лампочку",
                                                                   "4-х битные."}
                                                    << 136;
}

void QuizTest::verdicts()
{
    QFETCH(int, choice);
    QFETCH(QStringList, lines);
    QFETCH(int, length);

    const QString verdict = text(quiz::choices[static_cast<std::size_t>(choice)].verdict);
    QCOMPARE(verdict, lines.join(u'\r'));
    QCOMPARE(verdict.split(u'\r').size(), lines.size());
    QCOMPARE(codePoints(verdict), length);
    QCOMPARE(verdict.split(u'\r').first(), QStringLiteral("Ответ неправильный."));
    QVERIFY(!verdict.contains(u'\n'));
    QVERIFY(!verdict.endsWith(u'\r'));
}

void QuizTest::verdictRule_data()
{
    QTest::addColumn<Selection>("selected");
    QTest::addColumn<int>("verdict"); // the choice whose verdict is shown; -1 for none

    QTest::newRow("only 1 selected") << Selection{true, false, false, false, false} << 0;
    QTest::newRow("only 2 selected") << Selection{false, true, false, false, false} << 1;
    QTest::newRow("only 4 selected") << Selection{false, false, true, false, false} << 2;
    QTest::newRow("only 8 selected") << Selection{false, false, false, true, false} << 3;
    QTest::newRow("only 16 selected") << Selection{false, false, false, false, true} << 4;
    QTest::newRow("nothing selected: no verdict") << Selection{} << -1;
    QTest::newRow("1 and 4: the later one wins") << Selection{true, false, true, false, false} << 2;
    QTest::newRow("2 and 16: the last one wins") << Selection{false, true, false, false, true} << 4;
    QTest::newRow("all selected: 16 wins") << Selection{true, true, true, true, true} << 4;
    QTest::newRow("all but 16: 8 wins") << Selection{true, true, true, true, false} << 3;
}

void QuizTest::verdictRule()
{
    QFETCH(Selection, selected);
    QFETCH(int, verdict);

    const std::optional<std::string_view> result = quiz::verdictFor(selected);
    if (verdict < 0) {
        QVERIFY(!result.has_value());
        return;
    }
    QVERIFY(result.has_value());
    QCOMPARE(text(*result), text(quiz::choices[static_cast<std::size_t>(verdict)].verdict));
}

void QuizTest::startsAtTheFirstChoice()
{
    QCOMPARE(quiz::initialChoice, std::size_t{0});
    QCOMPARE(text(quiz::choices[quiz::initialChoice].caption), QStringLiteral("1"));
}

void QuizTest::drawStaysBelowTheBound_data()
{
    QTest::addColumn<quint32>("bound");

    QTest::newRow("bound 1: always 0") << quint32{1};
    QTest::newRow("bound 2") << quint32{2};
    QTest::newRow("bound 100: the top edges") << quint32{100};
    QTest::newRow("bound 140: the left edges") << quint32{140};
    QTest::newRow("bound 2^31+1: nearly half the products rejected") << quint32{0x80000001u};
    QTest::newRow("bound 0xFFFFFFFF: the largest") << quint32{0xFFFFFFFFu};
}

void QuizTest::drawStaysBelowTheBound()
{
    QFETCH(quint32, bound);

    quiz::Random random(20240607u);
    std::uint32_t largest = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t value = random.draw(bound);
        if (value >= bound)
            QFAIL(qPrintable(QStringLiteral("draw %1 gave %2").arg(i).arg(value)));
        largest = std::max(largest, value);
    }
    // Not stuck low either: the upper half is reached (for bound 1, 0 is all there is).
    QVERIFY(largest >= bound / 2);
}

void QuizTest::drawIsUniform_data()
{
    QTest::addColumn<quint32>("bound");
    QTest::addColumn<int>("buckets");

    QTest::newRow("left edges, one bucket per value") << quint32{140} << 140;
    QTest::newRow("top edges, one bucket per value") << quint32{100} << 100;
    // A plain modulo would make the lowest third twice as likely as each of the others.
    QTest::newRow("bound 3*2^30 in thirds: no modulo bias") << quint32{0xC0000000u} << 3;
}

void QuizTest::drawIsUniform()
{
    QFETCH(quint32, bound);
    QFETCH(int, buckets);

    quiz::Random random(12345u);
    const double statistic = chiSquare(random, bound, buckets, buckets * 2000);
    // Far beyond the 0.1% point for these degrees of freedom; a skewed draw lands well past it.
    const double freedom = buckets - 1;
    const double critical = freedom + 6 * std::sqrt(2 * freedom) + 10;
    QVERIFY2(statistic < critical,
             qPrintable(QStringLiteral("chi-square %1, critical %2").arg(statistic).arg(critical)));
}

void QuizTest::seedFixesTheSequence()
{
    quiz::Random a(7u);
    quiz::Random b(7u);
    std::vector<std::uint32_t> first;
    for (int i = 0; i < 1000; ++i) {
        first.push_back(a.draw(140));
        QCOMPARE(b.draw(140), first.back());
    }
    // Seeding again starts the same sequence over.
    a.seed(7u);
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(a.draw(140), first[static_cast<std::size_t>(i)]);
}

void QuizTest::differentSeedsDiffer()
{
    quiz::Random a(1u);
    quiz::Random b(2u);
    int same = 0;
    for (int i = 0; i < 1000; ++i)
        same += a.draw(0xFFFFFFFFu) == b.draw(0xFFFFFFFFu);
    QCOMPARE(same, 0);
}

void QuizTest::placeDrawsLeftThenTop_data()
{
    QTest::addColumn<quint32>("seed");

    QTest::newRow("seed 0") << quint32{0};
    QTest::newRow("seed 1") << quint32{1};
    QTest::newRow("seed 0xDEADBEEF") << quint32{0xDEADBEEFu};
    QTest::newRow("seed 0xFFFFFFFF") << quint32{0xFFFFFFFFu};
}

void QuizTest::placeDrawsLeftThenTop()
{
    QFETCH(quint32, seed);

    quiz::Random jumps(seed);
    quiz::Random direct(seed);
    for (int i = 0; i < 200; ++i) {
        const quiz::Place place = quiz::nextPlace(jumps);
        const auto left = static_cast<int>(direct.draw(140));
        const auto top = static_cast<int>(direct.draw(100));
        QCOMPARE(place.left, left);
        QCOMPARE(place.top, top);
    }
    QCOMPARE(jumps.state(), direct.state());
}

void QuizTest::placesCoverTheWholeRange()
{
    quiz::Random random(99u);
    std::array<int, 141> lefts{};
    std::array<int, 101> tops{};
    for (int i = 0; i < 20000; ++i) {
        const quiz::Place place = quiz::nextPlace(random);
        QVERIFY(place.left >= 0 && place.left < 140);
        QVERIFY(place.top >= 0 && place.top < 100);
        // The 57 x 25 button stays inside the 204 x 135 client area.
        QVERIFY(place.left + 57 <= 204);
        QVERIFY(place.top + 25 <= 135);
        ++lefts[static_cast<std::size_t>(place.left)];
        ++tops[static_cast<std::size_t>(place.top)];
    }
    for (int left = 0; left < 140; ++left)
        QVERIFY2(lefts[static_cast<std::size_t>(left)] > 0, qPrintable(QString::number(left)));
    for (int top = 0; top < 100; ++top)
        QVERIFY2(tops[static_cast<std::size_t>(top)] > 0, qPrintable(QString::number(top)));
    QCOMPARE(lefts[140], 0);
    QCOMPARE(tops[100], 0);
}

QTEST_APPLESS_MAIN(QuizTest)

#include "quiz_test.moc"
