// Both windows open on the screen: where the laid-out place keeps a window wholly on the
// screen's available area it opens there, and where it does not, the window is moved just
// enough to fit. Run on screens of several sizes and scales (tests/CMakeLists.txt).

#include "ProgramTestMain.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Widget.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

using vcl::qt::widget;

vcl::TRect toRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The places the two forms are laid out at.
constexpr QPoint questionPlace(327, 182);
constexpr QPoint promptPlace(517, 273);

// Checks that `form`, laid out at `laidOut`, lies on the screen and was moved no more than
// it had to be: each edge either stayed where it was laid out or now touches the far side of
// the area it would have crossed.
void checkPlace(const vcl::TForm* form, QPoint laidOut)
{
    const QWidget* window = vcl::qt::widget(form);
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside %5x%6")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())
                                                  .arg(area.width())
                                                  .arg(area.height())));
    const bool fitsAcross = laidOut.x() + frame.width() <= area.right() + 1;
    const bool fitsDown = laidOut.y() + frame.height() <= area.bottom() + 1;
    QCOMPARE(frame.x(), fitsAcross ? laidOut.x() : area.right() + 1 - frame.width());
    QCOMPARE(frame.y(), fitsDown ? laidOut.y() : area.bottom() + 1 - frame.height());
}

} // namespace

class OnScreenTest : public QObject {
    Q_OBJECT

private slots:
    void keptInside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        // In an area of 640x480 at the origin.
        QTest::addRow("fits") << QRect(327, 182, 300, 280) << QRect(327, 182, 300, 280);
        QTest::addRow("fits exactly") << QRect(340, 200, 300, 280) << QRect(340, 200, 300, 280);
        QTest::addRow("over the right edge")
            << QRect(517, 273, 206, 160) << QRect(434, 273, 206, 160);
        QTest::addRow("over the bottom edge")
            << QRect(10, 400, 206, 160) << QRect(10, 320, 206, 160);
        QTest::addRow("over both") << QRect(600, 470, 100, 100) << QRect(540, 380, 100, 100);
        QTest::addRow("left of the area") << QRect(-50, 10, 100, 100) << QRect(0, 10, 100, 100);
        QTest::addRow("above the area") << QRect(10, -5, 100, 100) << QRect(10, 0, 100, 100);
        QTest::addRow("wider than the area") << QRect(100, 10, 700, 100) << QRect(0, 10, 700, 100);
        QTest::addRow("taller than the area") << QRect(10, 100, 100, 500) << QRect(10, 0, 100, 500);
    }
    void keptInside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        QCOMPARE(vcl::keptInside(toRect(frame), {0, 0, 640, 480}), toRect(expected));
        // An area that does not start at the origin (a panel on the left or top, a second
        // screen) moves everything with it.
        QCOMPARE(vcl::keptInside(toRect(frame.translated(1000, 40)), {1000, 40, 1640, 520}),
                 toRect(expected.translated(1000, 40)));
    }

    void questionWindow()
    {
        QCOMPARE(widget(Form1)->pos(), questionPlace);
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(widget(Form1)));
        checkPlace(Form1, questionPlace);
    }

    void prompt()
    {
        QCOMPARE(widget(Form2)->pos(), promptPlace);
        bool checked = false;
        QTimer::singleShot(0, widget(Form2), [&] {
            if (QTest::qWaitForWindowExposed(widget(Form2))) {
                checkPlace(Form2, promptPlace);
                checked = !QTest::currentTestFailed();
            }
            Form2->Close();
        });
        QCOMPARE(Form2->ShowModal(), int(vcl::mrCancel));
        QVERIFY(checked);
    }

    // Once on the screen, a window stays where it is put: only the laid-out place is checked.
    void reopenedPromptKeepsItsPlace()
    {
        const QPoint place = widget(Form2)->pos() - QPoint(5, 5);
        widget(Form2)->move(place);
        QPoint reopenedAt;
        QTimer::singleShot(0, widget(Form2), [&] {
            if (QTest::qWaitForWindowExposed(widget(Form2)))
                reopenedAt = widget(Form2)->pos();
            Form2->Close();
        });
        Form2->ShowModal();
        QCOMPARE(reopenedAt, place);
    }
};

VOKRINTA_PROGRAM_TEST_MAIN(OnScreenTest)

#include "on_screen_test.moc"
