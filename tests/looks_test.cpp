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
    // face gives the placeholder's exactly and the prompt's question within a pixel (its
    // Cyrillic advances differ a little); Liberation Sans is a shade smaller than the
    // original sans serif. The heading was laid out for a longer caption than it has. The
    // verdicts are recorded as they measure: six or seven rows of 29 pixels.
    void labelSizes_data()
    {
        QTest::addColumn<QString>("formName");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("choice"); // the verdict shown in Label4, -1 for its own caption
        QTest::addColumn<QSize>("expected");
        QTest::newRow("heading") << "Form1"
                                 << "Label1" << -1 << QSize(119, 37);
        QTest::newRow("question, first line") << "Form1"
                                              << "Label2" << -1 << QSize(229, 17);
        QTest::newRow("question, second line") << "Form1"
                                               << "Label3" << -1 << QSize(227, 17);
        QTest::newRow("verdict placeholder") << "Form1"
                                             << "Label4" << -1 << QSize(65, 29);
        QTest::newRow("verdict 1") << "Form1"
                                   << "Label4" << 0 << QSize(261, 174);
        QTest::newRow("verdict 2") << "Form1"
                                   << "Label4" << 1 << QSize(268, 174);
        QTest::newRow("verdict 3") << "Form1"
                                   << "Label4" << 2 << QSize(275, 174);
        QTest::newRow("verdict 4") << "Form1"
                                   << "Label4" << 3 << QSize(266, 174);
        QTest::newRow("verdict 5") << "Form1"
                                   << "Label4" << 4 << QSize(263, 203);
        QTest::newRow("prompt question") << "Form2"
                                         << "Label1" << -1 << QSize(166, 18);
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
