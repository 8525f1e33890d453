// The assets compiled into the program: the application icon and the embedded
// font, registered and substituted for the families the forms name.

#include "Fonts.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QResource>
#include <QTest>
#include <QTextLayout>

#include <stdexcept>

namespace {

const QString embeddedFamily = QStringLiteral("Comic Relief");

// Lays `text` out on one line and returns its glyph runs.
QList<QGlyphRun> layOut(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

bool isGrey(QRgb p)
{
    const int lo = qMin(qRed(p), qMin(qGreen(p), qBlue(p)));
    const int hi = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
    return qAlpha(p) == 255 && hi - lo <= 12 && lo >= 60 && hi <= 220;
}

bool isBlack(QRgb p)
{
    return qAlpha(p) >= 200 && qMax(qRed(p), qMax(qGreen(p), qBlue(p))) < 64;
}

} // namespace

class AssetsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void icon();

    void embeddedFamilyIsRegistered();
    void textComesFromEmbeddedFace_data();
    void textComesFromEmbeddedFace();
    void substitutions_data();
    void substitutions();

    // Registers a broken font file under :/fonts/, so it has to run last.
    void unusableFontIsReported();
};

void AssetsTest::initTestCase()
{
    try {
        vcl::qt::registerEmbeddedFonts();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void AssetsTest::icon()
{
    const QImage loaded(QStringLiteral(":/icons/MAINICON.png"));
    QVERIFY(!loaded.isNull());
    QCOMPARE(loaded.size(), QSize(48, 48));
    QVERIFY(loaded.hasAlphaChannel());
    const QImage img = loaded.convertToFormat(QImage::Format_ARGB32);

    // Fully transparent background: each corner, 4 x 4 pixels.
    for (const QPoint corner : {QPoint(0, 0), QPoint(44, 0), QPoint(0, 44), QPoint(44, 44)})
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 4; ++dx)
                QCOMPARE(qAlpha(img.pixel(corner + QPoint(dx, dy))), 0);

    // Pale yellow glass in the middle.
    const QRgb centre = img.pixel(24, 24);
    QCOMPARE(qAlpha(centre), 255);
    QVERIFY2(qRed(centre) >= 235 && qGreen(centre) >= 215 && qBlue(centre) >= 90
                 && qBlue(centre) + 40 <= qGreen(centre),
             qPrintable(QColor(centre).name()));

    // A black outline round the glass: going out from the centre to either side,
    // a black pixel comes before the transparent background does.
    for (const int step : {-1, 1}) {
        int x = 24;
        while (x >= 0 && x < 48 && qAlpha(img.pixel(x, 24)) > 0 && !isBlack(img.pixel(x, 24)))
            x += step;
        QVERIFY2(
            x >= 0 && x < 48 && isBlack(img.pixel(x, 24)),
            qPrintable(QStringLiteral("no outline on the %1").arg(step < 0 ? "left" : "right")));
    }

    // A white highlight on the upper left of the glass.
    int white = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 12; x < 24; ++x) {
            const QRgb p = img.pixel(x, y);
            white += qAlpha(p) == 255 && qMin(qRed(p), qMin(qGreen(p), qBlue(p))) >= 240;
        }
    QVERIFY2(white >= 4, qPrintable(QString::number(white)));

    // A grey screw base near the bottom, below the glass.
    int grey = 0;
    const QRect base(20, 34, 8, 8);
    for (int y = base.top(); y <= base.bottom(); ++y)
        for (int x = base.left(); x <= base.right(); ++x)
            grey += isGrey(img.pixel(x, y));
    QVERIFY2(grey * 10 >= base.width() * base.height() * 7, qPrintable(QString::number(grey)));
    QVERIFY(!isGrey(centre));
}

void AssetsTest::embeddedFamilyIsRegistered()
{
    QVERIFY(QFontDatabase::families().contains(embeddedFamily));
    const QStringList styles = QFontDatabase::styles(embeddedFamily);
    QVERIFY2(styles.contains(QStringLiteral("Regular")) && styles.contains(QStringLiteral("Bold")),
             qPrintable(styles.join(", ")));
    // Latin and Cyrillic are in one face, not in two faces of the same name.
    const QList<QFontDatabase::WritingSystem> systems =
        QFontDatabase::writingSystems(embeddedFamily);
    QVERIFY(systems.contains(QFontDatabase::Latin));
    QVERIFY(systems.contains(QFontDatabase::Cyrillic));
}

void AssetsTest::textComesFromEmbeddedFace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");

    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"wrong answer", "Ответ неправильный."},
        {"shout", "АМИИИГААААА!!!"},
        {"digits and hyphen", "4-х битные."},
        {"question", "Узнать правильный ответ?"},
        {"title", "Вокринта"},
        {"latin", "Label4"},
        {"alphabet lower", "съешь же ещё этих мягких французских булок, да выпей чаю"},
        {"alphabet upper", "СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК, ДА ВЫПЕЙ ЧАЮ"},
        {"digits and punctuation", "0123456789 . , ! ? -"},
    };
    for (const auto& t : texts) {
        QTest::addRow("%s, regular", t.name) << QString::fromUtf8(t.text) << false;
        QTest::addRow("%s, bold", t.name) << QString::fromUtf8(t.text) << true;
    }
}

void AssetsTest::textComesFromEmbeddedFace()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);

    QFont font(embeddedFamily);
    font.setPixelSize(21);
    font.setBold(bold);
    const QRawFont raw = QRawFont::fromFont(font);
    QCOMPARE(raw.familyName(), embeddedFamily);
    QCOMPARE(raw.styleName(), bold ? QStringLiteral("Bold") : QStringLiteral("Regular"));
    for (const QChar c : text)
        QVERIFY2(raw.supportsCharacter(c),
                 qPrintable(QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QChar('0'))));

    // Laid out under the embedded family's name and under the one the forms
    // use: no character may fall back to another face or to a missing-glyph
    // box. (Reached through a substitution, the face reports the family name
    // in lower case, as Qt keeps substitutes.)
    for (const QString& family : {embeddedFamily, QStringLiteral("Comic Sans MS")}) {
        QFont layoutFont(family);
        layoutFont.setPixelSize(21);
        layoutFont.setBold(bold);
        const QList<QGlyphRun> runs = layOut(text, layoutFont);
        QVERIFY(!runs.isEmpty());
        qsizetype glyphs = 0;
        for (const QGlyphRun& run : runs) {
            QCOMPARE(run.rawFont().familyName().toLower(), embeddedFamily.toLower());
            QCOMPARE(run.rawFont().styleName(), raw.styleName());
            QVERIFY(!run.glyphIndexes().contains(0));
            glyphs += run.glyphIndexes().size();
        }
        QCOMPARE(glyphs, text.size());
    }
}

void AssetsTest::substitutions_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("resolved");

    QTest::newRow("Comic Sans MS") << "Comic Sans MS"
                                   << "Comic Relief";
    QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                   << "Liberation Sans";
}

void AssetsTest::substitutions()
{
    QFETCH(QString, requested);
    QFETCH(QString, resolved);

    for (const int pixelSize : {11, 13, 27}) {
        QFont font(requested);
        font.setPixelSize(pixelSize);
        QCOMPARE(QFontInfo(font).family(), resolved);
    }
}

void AssetsTest::unusableFontIsReported()
{
    // An extra resource bundle that adds :/fonts/not-a-font.ttf, which is not a font.
    const QString bundle = QStringLiteral(VOKRINTA_TEST_BROKEN_FONT_RCC);
    QVERIFY(QResource::registerResource(bundle));
    QVERIFY(QFile::exists(QStringLiteral(":/fonts/not-a-font.ttf")));

    QString message;
    try {
        vcl::qt::registerEmbeddedFonts();
    } catch (const std::runtime_error& e) {
        message = QString::fromUtf8(e.what());
    }
    QResource::unregisterResource(bundle);

    QVERIFY2(message.contains(QStringLiteral(":/fonts/not-a-font.ttf")), qPrintable(message));
}

QTEST_MAIN(AssetsTest)

#include "assets_test.moc"
