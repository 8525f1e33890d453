// Both windows open on the screen: where the laid-out place keeps a window wholly on the
// screen's available area it opens there, and where it does not, the window is moved just
// enough to fit; when the area changes, each shown window is kept inside it as it was at its
// first showing. Run on screens of several sizes and scales (tests/CMakeLists.txt).

#include "ProgramTestMain.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Widget.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

#include <functional>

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

// A screen the test plugs in and takes out, as a platform tells Qt of a monitor.
class PluggedScreen : public QPlatformScreen {
public:
    explicit PluggedScreen(QRect geometry) : geometry_(geometry) {}
    QRect geometry() const override { return geometry_; }
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_RGB32; }
    QDpi logicalDpi() const override { return {96, 96}; }
    QDpi logicalBaseDpi() const override { return {96, 96}; }

private:
    QRect geometry_;
};

QRect frameOf(const vcl::TForm* form)
{
    return widget(form)->frameGeometry();
}

// Where the rule of the first showing puts a window now at `frame`, in `area`.
QRect keptIn(const QRect& frame, const QRect& area)
{
    const vcl::TRect kept = vcl::keptInside(toRect(frame), toRect(area));
    return {kept.Left, kept.Top, kept.Width(), kept.Height()};
}

// Runs `step` with the prompt up over the question window, or with the question window alone.
void withWindows(bool promptUp, const std::function<void()>& step)
{
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(widget(Form1)));
    if (!promptUp) {
        step();
        return;
    }
    bool ran = false;
    QTimer::singleShot(0, widget(Form2), [&] {
        if (QTest::qWaitForWindowExposed(widget(Form2))) {
            step();
            ran = true;
        }
        Form2->Close();
    });
    QCOMPARE(Form2->ShowModal(), int(vcl::mrCancel));
    QVERIFY(ran);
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

    // The screen's available area shrinks (a smaller mode, a panel added): each shown window
    // is moved just enough to lie inside the new area, never resized. Both windows are first
    // put where the new area cuts them.
    void areaShrinks_data()
    {
        QTest::addColumn<bool>("promptUp");
        QTest::addRow("question window") << false;
        QTest::addRow("prompt up") << true;
    }
    void areaShrinks()
    {
        QFETCH(bool, promptUp);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect geometry = screen->handle()->geometry();
        const QRect available = screen->handle()->availableGeometry();
        const QRect before = screen->availableGeometry();
        withWindows(promptUp, [&] {
            // The new area, in the screen's pixels and in the windows' own: 400 x 300 less
            // a panel of 30 along the bottom.
            const qreal ratio = screen->devicePixelRatio();
            const QRect smaller(geometry.topLeft(), QSize(400, 300) * ratio);
            const QRect area(screen->geometry().topLeft(), QSize(400, 270));
            QList<const vcl::TForm*> shown{Form1};
            if (promptUp)
                shown << Form2;
            QList<QRect> expected;
            for (const vcl::TForm* form : shown) {
                widget(form)->move(area.topLeft() + QPoint(250, 200));
                QTRY_COMPARE(frameOf(form).topLeft(), area.topLeft() + QPoint(250, 200));
                expected << keptIn(frameOf(form), area);
            }
            QWindowSystemInterface::handleScreenGeometryChange(
                screen, smaller,
                QRect(smaller.topLeft(), smaller.size() - QSize(0, qRound(30 * ratio))));
            QTRY_COMPARE(screen->availableGeometry(), area);
            for (qsizetype i = 0; i < shown.size(); ++i) {
                QTRY_COMPARE(frameOf(shown[i]), expected[i]);
                QVERIFY(area.contains(frameOf(shown[i])));
            }
            QWindowSystemInterface::handleScreenGeometryChange(screen, geometry, available);
            QTRY_COMPARE(screen->availableGeometry(), before);
        });
    }

    // A second screen is plugged in, becomes the primary one, the windows are dragged onto it
    // and it is taken out: Qt hands its windows to the first screen, at the places they had,
    // and they are moved onto that screen's area.
    void screenRemoved_data() { areaShrinks_data(); }
    void screenRemoved()
    {
        QFETCH(bool, promptUp);
        QScreen* first = QGuiApplication::primaryScreen();
        const QRect native = first->handle()->geometry();
        withWindows(promptUp, [&] {
            auto* plugged =
                new PluggedScreen(QRect(native.topRight() + QPoint(1, 0), QSize(1600, 1200)));
            QWindowSystemInterface::handleScreenAdded(plugged, false);
            QTRY_COMPARE(QGuiApplication::screens().size(), 2);
            QWindowSystemInterface::handlePrimaryScreenChanged(plugged);
            QTRY_COMPARE(QGuiApplication::primaryScreen()->handle(), plugged);
            const QRect second = QGuiApplication::primaryScreen()->availableGeometry();
            QList<const vcl::TForm*> shown{Form1};
            if (promptUp)
                shown << Form2;
            for (const vcl::TForm* form : shown) {
                widget(form)->move(second.topLeft() + QPoint(700, 500));
                QTRY_COMPARE(frameOf(form).topLeft(), second.topLeft() + QPoint(700, 500));
            }
            QWindowSystemInterface::handlePrimaryScreenChanged(first->handle());
            QWindowSystemInterface::handleScreenRemoved(plugged);
            QTRY_COMPARE(QGuiApplication::screens().size(), 1);
            const QRect area = first->availableGeometry();
            for (const vcl::TForm* form : shown) {
                QTRY_VERIFY2(area.contains(frameOf(form)),
                             qPrintable(QStringLiteral("a frame at %1,%2 is off the screen")
                                            .arg(frameOf(form).x())
                                            .arg(frameOf(form).y())));
                QCOMPARE(
                    frameOf(form),
                    keptIn(QRect(second.topLeft() + QPoint(700, 500), frameOf(form).size()), area));
            }
        });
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
