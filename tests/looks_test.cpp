// What the windows look like: the laid-out size of every label, renders compared with the
// reviewed reference images, and the same layout on a scaled screen.
//
// Run with VOKRINTA_UPDATE_REFERENCES=1 to write the renders over the references instead
// (scripts/update-references), then look at them before committing.

#include "ProgramTestMain.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Widget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWindow>
#include <QtTest>

namespace {

// The widget that shows a control: what is drawn, and where.
using vcl::qt::widget;

QString referencePath(const QString& name)
{
    return QStringLiteral(VOKRINTA_REFERENCE_DIR "/") + name + QStringLiteral(".png");
}

bool updatingReferences()
{
    return qEnvironmentVariableIntValue("VOKRINTA_UPDATE_REFERENCES") == 1;
}

vcl::TForm* form(const QString& name)
{
    return name == u"Form1" ? static_cast<vcl::TForm*>(Form1) : Form2;
}

// Pixels that differ between two images of the same size.
int differingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return differing;
}

// `r`, in the device pixels of a screen at `ratio`.
QRect scaledRect(const QRect& r, qreal ratio)
{
    return {QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
            QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1)};
}

// The rightmost column of `image` inside `columns` with ink in `rows` (a pixel nearer the
// text's colour than the face's, so that a glyph's faint smoothed edge does not count), or -1.
int rightmostInk(const QImage& image, const QRect& columns, const QRect& rows,
                 const QPalette& palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor face = palette.color(QPalette::Window);
    const auto distance = [](QRgb pixel, const QColor& to) {
        return std::abs(qRed(pixel) - to.red()) + std::abs(qGreen(pixel) - to.green())
               + std::abs(qBlue(pixel) - to.blue());
    };
    const QRect area =
        columns.intersected(QRect(columns.left(), rows.top(), columns.width(), rows.height()))
            .intersected(image.rect());
    int right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.right(); x > right && x >= area.left(); --x) {
            const QRgb pixel = image.pixel(x, y);
            if (distance(pixel, text) < distance(pixel, face)) {
                right = x;
                break;
            }
        }
    }
    return right;
}

} // namespace

class LooksTest : public QObject {
    Q_OBJECT

    qreal scale() const { return widget(Form1)->windowHandle()->devicePixelRatio(); }

    // Answers with the choice at `index`, 0 to 4.
    void showVerdict(int index)
    {
        vcl::TRadioButton* const choices[] = {Form1->RadioButton1, Form1->RadioButton2,
                                              Form1->RadioButton3, Form1->RadioButton4,
                                              Form1->RadioButton5};
        widget(choices[index])->click();
        widget(Form1->Button1)->setFocus();
        widget(Form1->Button1)->click();
    }

private slots:
    void initTestCase()
    {
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(widget(Form1)));
        widget(Form2)->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget(Form2)));
        widget(Form2)->hide();
    }

    void init()
    {
        Form1->Panel1->SetVisible(false);
        Form1->RadioButton1->SetChecked(true);
        widget(Form1->RadioButton1)->setFocus();
    }

    // The sizes as laid out were 268 x 38, 235 x 20, 236 x 20, 65 x 29 and 165 x 18. The comic
    // face, spaced at 99 per cent to the measures of the face it stands for (its Cyrillic runs
    // wider), gives the placeholder's and the prompt's question's within a pixel; Liberation
    // Sans is a shade smaller than the original sans serif. The heading was laid out for a
    // longer caption than it has. The verdicts are recorded as they measure: six or seven rows
    // of 29 pixels, the widest inside the panel's 273.
    void labelSizes_data()
    {
        QTest::addColumn<QString>("formName");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("choice"); // the verdict shown in Label4, -1 for its own caption
        QTest::addColumn<QSize>("expected");
        QTest::newRow("heading") << "Form1"
                                 << "Label1" << -1 << QSize(118, 37);
        QTest::newRow("question, first line") << "Form1"
                                              << "Label2" << -1 << QSize(229, 17);
        QTest::newRow("question, second line") << "Form1"
                                               << "Label3" << -1 << QSize(227, 17);
        QTest::newRow("verdict placeholder") << "Form1"
                                             << "Label4" << -1 << QSize(64, 29);
        QTest::newRow("verdict 1") << "Form1"
                                   << "Label4" << 0 << QSize(259, 174);
        QTest::newRow("verdict 2") << "Form1"
                                   << "Label4" << 1 << QSize(266, 174);
        QTest::newRow("verdict 3") << "Form1"
                                   << "Label4" << 2 << QSize(272, 174);
        QTest::newRow("verdict 4") << "Form1"
                                   << "Label4" << 3 << QSize(264, 174);
        QTest::newRow("verdict 5") << "Form1"
                                   << "Label4" << 4 << QSize(261, 203);
        QTest::newRow("prompt question") << "Form2"
                                         << "Label1" << -1 << QSize(164, 18);
    }

    void labelSizes()
    {
        QFETCH(QString, formName);
        QFETCH(QString, label);
        QFETCH(int, choice);
        QFETCH(QSize, expected);
        const auto* target =
            dynamic_cast<const vcl::TLabel*>(form(formName)->FindComponent(label.toStdString()));
        QVERIFY(target);
        if (choice >= 0)
            showVerdict(choice);
        QCOMPARE(widget(target)->size(), expected);
    }

    void renders_data()
    {
        QTest::addColumn<int>("choice"); // -1: the quiz; 0 to 4: that verdict; 5: the prompt
        QTest::newRow("quiz") << -1;
        QTest::newRow("verdict-1") << 0;
        QTest::newRow("verdict-2") << 1;
        QTest::newRow("verdict-4") << 2;
        QTest::newRow("verdict-8") << 3;
        QTest::newRow("verdict-16") << 4;
        QTest::newRow("prompt") << 5;
    }

    void renders()
    {
        if (!qFuzzyCompare(scale(), 1.0))
            QSKIP("the references are drawn at a scale of 1");
        QFETCH(int, choice);
        QWidget* target = widget(Form1);
        if (choice >= 0 && choice < 5)
            showVerdict(choice);
        if (choice == 5)
            target = widget(Form2);
        const QImage render = target->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        if (updatingReferences()) {
            QDir().mkpath(QFileInfo(referencePath(name)).path());
            QVERIFY(render.save(referencePath(name)));
            return;
        }
        const QImage reference = QImage(referencePath(name)).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!reference.isNull(),
                 qPrintable(referencePath(name) + QStringLiteral(" is missing")));
        const QString actual = QDir::currentPath() + u'/' + name + QStringLiteral("-actual.png");
        const bool sameSize = render.size() == reference.size();
        const int differing = sameSize ? differingPixels(render, reference) : 0;
        if (!sameSize || differing != 0) {
            render.save(actual);
            const QString how = sameSize ? QStringLiteral("in %1 pixels").arg(differing)
                                         : QStringLiteral("in size");
            QFAIL(qPrintable(
                QStringLiteral("%1 differs from its reference %2; see %3").arg(name, how, actual)));
        }
    }

    // Every verdict at the run's scale (ctest runs this at 1, 1.25, 1.5 and 2): each line's
    // ink, read from a grab of the window, ends inside the panel, which would cut it. The
    // label is drawn further left for the reading, so that the panel's edge cuts nothing the
    // reading needs, and «Ну ладно», which lies beside the last rows, is hidden.
    void verdictsInsidePanel()
    {
        const qreal ratio = scale();
        const QWidget* panel = widget(Form1->Panel1);
        const QWidget* label = widget(Form1->Label4);
        constexpr int shift = 40;
        Form1->Button3->SetVisible(false);
        QStringList cut;
        for (int choice = 0; choice < 5; ++choice) {
            showVerdict(choice);
            Form1->Label4->SetLeft(-shift);
            const QImage window =
                widget(Form1)->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect panelAt(panel->mapTo(widget(Form1), QPoint(0, 0)), panel->size());
            const QRect rows(label->mapTo(widget(Form1), QPoint(0, 0)), label->size());
            const int right = rightmostInk(window, scaledRect(panelAt, ratio),
                                           scaledRect(rows, ratio), label->palette());
            Form1->Label4->SetLeft(0);
            QVERIFY2(right >= 0,
                     qPrintable(QStringLiteral("verdict %1 shows no ink").arg(choice + 1)));
            // Drawn at its place, the ink would end shift * ratio further right.
            const int end = right + qRound(shift * ratio);
            const int panelLeft = qRound(panelAt.left() * ratio);
            const int panelEnd = qRound((panelAt.left() + panelAt.width()) * ratio);
            if (end >= panelEnd)
                cut << QStringLiteral("verdict %1 reaches column %2 of the panel's %3")
                           .arg(choice + 1)
                           .arg(end - panelLeft + 1)
                           .arg(panelEnd - panelLeft);
        }
        Form1->Button3->SetVisible(true);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("at a scale of %1: ").arg(ratio)
                                           + cut.join(QStringLiteral("; "))));
    }

    // On a scaled screen Qt scales every window and control by the same factor, so the
    // layout keeps its proportions; nothing shrinks.
    void scaled()
    {
        if (qFuzzyCompare(scale(), 1.0))
            QSKIP("runs on a scaled screen (QT_SCALE_FACTOR)");
        const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
        QCOMPARE(scale(), factor);
        for (QWidget* f : {widget(Form1), widget(Form2)}) {
            QCOMPARE(f->windowHandle()->devicePixelRatio(), factor);
            const QImage render = f->grab().toImage();
            QCOMPARE(render.size(), (QSizeF(f->size()) * factor).toSize());
        }
        QCOMPARE(widget(Form1)->size(), QSize(298, 249));
        QCOMPARE(widget(Form2)->size(), QSize(204, 135));
        QCOMPARE(widget(Form2->SpeedButton1)->geometry(), QRect(40, 72, 57, 25));
        QCOMPARE(widget(Form1->Panel1)->geometry(), QRect(8, 8, 273, 225));

        widget(Form2)->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget(Form2)));
        QWindow* prompt = widget(Form2)->windowHandle();
        const QWidget* yes = widget(Form2->SpeedButton1);
        for (int i = 0; i < 300; ++i) {
            QTest::mouseMove(prompt, QPoint(200, 130));
            QTest::mouseMove(prompt, yes->mapToParent(QPoint(2, 2)));
            QVERIFY(widget(Form2)->rect().contains(yes->geometry()));
        }
        widget(Form2)->hide();
    }
};

VOKRINTA_PROGRAM_TEST_MAIN(LooksTest)

#include "looks_test.moc"
