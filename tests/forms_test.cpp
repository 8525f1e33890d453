// The two windows, driven as a user drives them: the mouse goes through the window, so Qt's
// implicit grab and enter/leave run as with a real pointer.

#include "Placement.h"
#include "ProgramTestMain.h"
#include "Quiz.h"
#include "Random.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Widget.h"

#include <QApplication>
#include <QPointerEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <private/qhighdpiscaling_p.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <functional>
#include <optional>

namespace {

// The widget that shows a control, for what only Qt can do or tell.
using vcl::qt::widget;

vcl::String verdictText(int choice)
{
    return vcl::String(quiz::choices.at(static_cast<std::size_t>(choice)).verdict);
}

QPoint inWindow(const QWidget* shown, QPoint at)
{
    return shown->mapTo(shown->window(), at);
}

void click(const vcl::TControl* control, Qt::KeyboardModifiers modifiers = {})
{
    const QWidget* shown = widget(control);
    QTest::mouseClick(shown->window()->windowHandle(), Qt::LeftButton, modifiers,
                      inWindow(shown, shown->rect().center()));
}

void key(const vcl::TForm* form, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(widget(form)->windowHandle(), key, modifiers);
}

vcl::TRadioButton* choice(int index)
{
    vcl::TRadioButton* const buttons[] = {Form1->RadioButton1, Form1->RadioButton2,
                                          Form1->RadioButton3, Form1->RadioButton4,
                                          Form1->RadioButton5};
    return buttons[index];
}

int checkedChoices()
{
    int checked = 0;
    for (int i = 0; i < 5; ++i)
        checked += choice(i)->Checked() ? 1 : 0;
    return checked;
}

// The pointer's events as the prompt's controls take them, each with where "Да" stood when it
// arrived: which came first, as the user sees it.
class PromptPointerLog : public QObject {
public:
    struct Arrival {
        QEvent::Type type;
        const QWidget* receiver;
        QPoint yesAt;
        const QPointingDevice* device;
    };

    PromptPointerLog() { QCoreApplication::instance()->installEventFilter(this); }
    ~PromptPointerLog() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The first `type` to reach `receiver`, or any of the prompt's controls for null.
    const Arrival* first(QEvent::Type type, const QWidget* receiver = nullptr) const
    {
        for (const Arrival& arrival : arrivals_) {
            if (arrival.type == type && (!receiver || arrival.receiver == receiver))
                return &arrival;
        }
        return nullptr;
    }

    const QList<Arrival>& arrivals() const { return arrivals_; }

    // How many `type`s reached `receiver` before the first press reached any control.
    int beforeThePress(QEvent::Type type, const QWidget* receiver) const
    {
        int seen = 0;
        for (const Arrival& arrival : arrivals_) {
            if (arrival.type == QEvent::MouseButtonPress)
                break;
            seen += arrival.type == type && arrival.receiver == receiver ? 1 : 0;
        }
        return seen;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::TabletPress:
        case QEvent::TabletRelease: {
            const QWidget* yes = widget(Form2->SpeedButton1);
            const auto* control = qobject_cast<const QWidget*>(receiver);
            if (control && control->window() == yes->window()) {
                const auto* pointer = static_cast<const QPointerEvent*>(event);
                arrivals_.push_back(
                    {event->type(), control, yes->pos(), pointer->pointingDevice()});
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QList<Arrival> arrivals_;
};

// What the question window shows, to tell that the prompt left it alone.
QString questionWindowState()
{
    int checked = -1;
    for (int i = 0; i < 5; ++i)
        checked = choice(i)->Checked() ? i : checked;
    return QStringLiteral("panel %1, verdict «%2», choice %3 of %4 checked")
        .arg(Form1->Panel1->Visible() ? u"shown" : u"hidden")
        .arg(QString::fromStdString(Form1->Label4->Caption()))
        .arg(checked)
        .arg(checkedChoices());
}

// Seeds the random source so that the next jump takes "Да", of `size`, clear of `at`, and
// returns where it lands.
QPoint seedJumpClearOf(QPoint at, QSize size)
{
    for (std::uint32_t seed = 20261216;; ++seed) {
        quiz::Random random(seed);
        const quiz::Place place = quiz::nextPlace(random);
        if (!QRect(QPoint(place.left, place.top), size).contains(at)) {
            quiz::processRandom().seed(seed);
            return {place.left, place.top};
        }
    }
}

enum class Pointer { Pen, Mouse };

} // namespace

class FormsTest : public QObject {
    Q_OBJECT

private:
    // Runs `steps` once the prompt is up, from inside its modal loop, and closes it afterwards
    // if the steps did not, so that a failing step cannot leave the test waiting for ever.
    void whilePromptShown(std::function<void()> steps)
    {
        stepsDone_ = false;
        auto* poll = new QTimer(widget(Form2));
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, widget(Form2), [this, poll, steps] {
            if (!Form2->Modal())
                return;
            poll->deleteLater();
            poll->stop();
            if (QTest::qWaitForWindowExposed(widget(Form2))) {
                steps();
                stepsDone_ = !QTest::currentTestFailed();
            }
            if (Form2->Modal() && Form2->ModalResult() == vcl::mrNone)
                Form2->SetModalResult(vcl::mrAbort);
        });
        poll->start();
    }

    // Opens the prompt with "Узнать ответ" and runs `steps` in it; true when they all passed.
    bool openPromptWith(std::function<void()> steps)
    {
        whilePromptShown(std::move(steps));
        click(Form1->Button2);
        return stepsDone_;
    }

    // Puts "Да" under a pointer that stays still at `at`, as when it lands there, so that a
    // press lands on it without a movement first.
    static void bringYesUnder(QWindow* prompt, QPoint at, QPoint offset = {10, 10})
    {
        QTest::mouseMove(prompt, at);
        Form2->SpeedButton1->SetLeft(at.x() - offset.x());
        Form2->SpeedButton1->SetTop(at.y() - offset.y());
    }

    // Moves the pointer onto "Да" from somewhere off it. "Нет" was made later and lies above
    // it where the two overlap, so the pointer goes to a part of "Да" that shows.
    void hoverYes(QWindow* prompt)
    {
        const QWidget* form = widget(Form2);
        QWidget* yes = widget(Form2->SpeedButton1);
        QPoint target = yes->rect().center();
        for (int y = 0; y < yes->height() && form->childAt(yes->mapToParent(target)) != yes;
             y += 4) {
            for (int x = 0; x < yes->width(); x += 4) {
                target = QPoint(x, y);
                if (form->childAt(yes->mapToParent(target)) == yes)
                    break;
            }
        }
        QTest::mouseMove(prompt, QPoint(200, 130));
        QTest::mouseMove(prompt, inWindow(yes, target));
    }

    // Has Qt make the mouse's events of a tablet event that nobody takes, as the X11 platform
    // does, instead of leaving them to the platform, as the offscreen one does (and then makes
    // none). cleanup() puts the platform's way back.
    void qtSynthesizesMouseForThePen()
    {
        using TabletEvent = QWindowSystemInterfacePrivate::TabletEvent;
        if (!platformSynthesizedMouse_)
            platformSynthesizedMouse_ = TabletEvent::platformSynthesizesMouse;
        TabletEvent::setPlatformSynthesizesMouse(false);
    }

    bool stepsDone_ = false;
    // The platform's own way with a pen's mouse events while a test has Qt make them.
    std::optional<bool> platformSynthesizedMouse_;

private slots:
    void initTestCase()
    {
        QVERIFY(Form1);
        QVERIFY(Form2);
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowExposed(widget(Form1)));
        QTRY_COMPARE(QApplication::activeWindow(), widget(Form1));
    }

    void init()
    {
        Form1->Panel1->SetVisible(false);
        Form1->RadioButton1->SetChecked(true);
        widget(Form1->Button1)->setFocus();
        QTRY_COMPARE(QApplication::activeWindow(), widget(Form1));
    }

    void cleanup()
    {
        if (platformSynthesizedMouse_) {
            QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(
                *platformSynthesizedMouse_);
            platformSynthesizedMouse_.reset();
        }
    }

    void windows()
    {
        QCOMPARE(vcl::Application->Title(), vcl::String("Vokrinta"));
        QCOMPARE(widget(Form1)->windowHandle()->title(), QStringLiteral("Вокринта"));
        QCOMPARE(Form1->Label1->Caption(), vcl::String("Вокринта"));
        QCOMPARE(Form2->Caption(), vcl::String("Ответ"));
        QCOMPARE(vcl::Application->MainForm(), Form1);
        QVERIFY(!Form2->Visible());

        QCOMPARE(widget(Form1)->pos(), QPoint(327, 182));
        QCOMPARE(widget(Form1)->size(), QSize(298, 249));
        QCOMPARE(widget(Form2)->pos(), QPoint(517, 273));
        QCOMPARE(widget(Form2)->size(), QSize(204, 135));
        for (const QWidget* form : {widget(Form1), widget(Form2)}) {
            QCOMPARE(form->minimumSize(), form->size());
            QCOMPARE(form->maximumSize(), form->size());
            QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
            QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
            QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        }
    }

    void startsWithFirstChoice()
    {
        QVERIFY(Form1->RadioButton1->Checked());
        QCOMPARE(checkedChoices(), 1);
        QVERIFY(!Form1->Panel1->Visible());
        QCOMPARE(Form1->Label4->Caption(), vcl::String("Label4"));
    }

    void answer_data()
    {
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("rows");
        QTest::newRow("1") << 0 << 6;
        QTest::newRow("2") << 1 << 6;
        QTest::newRow("4") << 2 << 6;
        QTest::newRow("8") << 3 << 6;
        QTest::newRow("16") << 4 << 7;
    }

    void answer()
    {
        QFETCH(int, picked);
        QFETCH(int, rows);

        click(choice(picked));
        QVERIFY(choice(picked)->Checked());
        QCOMPARE(checkedChoices(), 1);

        click(Form1->Button1);
        QVERIFY(Form1->Panel1->Visible());
        QCOMPARE(Form1->Label4->Caption(), verdictText(picked));
        QVERIFY(Form1->Label4->Caption().starts_with("Ответ неправильный.\r"));
        // One row per line, trailing blanks kept: the widest line decides the width.
        const QFontMetrics metrics(widget(Form1->Label4)->font());
        QCOMPARE(Form1->Label4->Height(), rows * metrics.height());
        int widest = 0;
        for (const QString& line : QString::fromStdString(verdictText(picked)).split(u'\r'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        QCOMPARE(Form1->Label4->Width(), widest);
        // The panel covers the whole quiz; the focus stays on the button under it.
        const QWidget* panel = widget(Form1->Panel1);
        QVERIFY(panel->geometry().contains(widget(Form1->Button2)->geometry()));
        const QWidget* top = widget(Form1)->childAt(inWindow(widget(Form1->Button1), {5, 5}));
        QVERIFY(top == panel || panel->isAncestorOf(top));
        QCOMPARE(QApplication::focusWidget(), widget(Form1->Button1));

        click(Form1->Button3);
        QVERIFY(!Form1->Panel1->Visible());
        QVERIFY(choice(picked)->Checked());
        QCOMPARE(Form1->Label4->Caption(), verdictText(picked));
    }

    void anotherAnswerReplacesTheVerdict()
    {
        click(Form1->RadioButton5);
        click(Form1->Button1);
        click(Form1->Button3);
        click(Form1->RadioButton2);
        click(Form1->Button1);
        QCOMPARE(Form1->Label4->Caption(), verdictText(1));
        QCOMPARE(Form1->Label4->Height(), 6 * QFontMetrics(widget(Form1->Label4)->font()).height());
    }

    void keyboardUnderThePanel()
    {
        // Enter on the focused button answers; the buttons under the panel stay enabled and
        // reachable with Tab, and the keyboard still works them.
        key(Form1, Qt::Key_Return);
        QVERIFY(Form1->Panel1->Visible());
        QCOMPARE(Form1->Label4->Caption(), verdictText(0));
        QVERIFY(Form1->Button1->Enabled() && Form1->RadioButton1->Enabled());
        key(Form1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget(Form1->Button2));
        key(Form1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget(Form1->Button3));
        key(Form1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget(Form1->RadioButton1));
        key(Form1, Qt::Key_Down);
        QVERIFY(Form1->RadioButton2->Checked());
        key(Form1, Qt::Key_Tab);
        key(Form1, Qt::Key_Space);
        QCOMPARE(Form1->Label4->Caption(), verdictText(1));
        key(Form1, Qt::Key_Tab);
        key(Form1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget(Form1->Button3));
        key(Form1, Qt::Key_Space);
        QVERIFY(!Form1->Panel1->Visible());
        QVERIFY(Form1->RadioButton2->Checked());
    }

    void tabEntersTheChoicesAtTheSelection()
    {
        click(Form1->RadioButton4);
        QVERIFY(Form1->RadioButton4->TabStop());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(choice(i)->TabStop(), i == 3);
        widget(Form1->Button1)->setFocus();
        key(Form1, Qt::Key_Tab);
        key(Form1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget(Form1->RadioButton4));
        key(Form1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget(Form1->Button1));
        key(Form1, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), widget(Form1->RadioButton4));
    }

    void arrowsMoveWithinTheChoices_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("down") << 1 << int(Qt::Key_Down) << 2;
        QTest::newRow("right") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("up") << 1 << int(Qt::Key_Up) << 0;
        QTest::newRow("left") << 1 << int(Qt::Key_Left) << 0;
        QTest::newRow("down from the last wraps") << 4 << int(Qt::Key_Down) << 0;
        QTest::newRow("up from the first wraps") << 0 << int(Qt::Key_Up) << 4;
    }

    void arrowsMoveWithinTheChoices()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        click(choice(from));
        QCOMPARE(QApplication::focusWidget(), widget(choice(from)));
        ::key(Form1, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), widget(choice(to)));
        QVERIFY(choice(to)->Checked());
        QCOMPARE(checkedChoices(), 1);
    }

    void promptIsModal()
    {
        click(Form1->Button1);
        const vcl::String verdict = Form1->Label4->Caption();
        whilePromptShown([this] {
            QCOMPARE(QApplication::activeModalWidget(), widget(Form2));
            QTRY_COMPARE(QApplication::activeWindow(), widget(Form2));
            QCOMPARE(widget(Form2)->windowModality(), Qt::ApplicationModal);
            // The question window takes neither mouse nor keyboard meanwhile.
            click(Form1->Button3);
            key(Form1, Qt::Key_Space);
            QVERIFY(Form1->Panel1->Visible());
            QVERIFY(Form2->Visible());
            click(Form2->SpeedButton2);
        });
        // "Узнать ответ" lies under the panel now: the keyboard still reaches it.
        widget(Form1->Button2)->setFocus();
        key(Form1, Qt::Key_Space);
        QVERIFY(stepsDone_);
        QVERIFY(!Form2->Visible());
        // Opening and closing the prompt leaves the question window as it was.
        QVERIFY(Form1->Panel1->Visible());
        QCOMPARE(Form1->Label4->Caption(), verdict);
        QTRY_COMPARE(QApplication::activeWindow(), widget(Form1));
        click(Form1->Button3);
        QVERIFY(!Form1->Panel1->Visible());
    }

    void promptCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Нет") << "no";
        QTest::newRow("close box") << "close";
        QTest::newRow("Alt+F4") << "alt+f4";
    }

    void promptCloses()
    {
        QFETCH(QString, how);
        int result = vcl::mrNone;
        whilePromptShown([&] {
            if (how == u"no")
                click(Form2->SpeedButton2);
            else if (how == u"close")
                widget(Form2)->windowHandle()->close();
            else
                key(Form2, Qt::Key_F4, Qt::AltModifier);
        });
        QTimer::singleShot(0, widget(Form1), [&] { result = Form2->ShowModal(); });
        QTRY_VERIFY(stepsDone_);
        QTRY_COMPARE(result, int(vcl::mrCancel));
        QVERIFY(!Form2->Visible());
        QVERIFY(!vcl::Application->Terminated());
    }

    void enterAndEscapeLeaveThePromptOpen()
    {
        QVERIFY(openPromptWith([] {
            for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
                key(Form2, k);
                QVERIFY(Form2->Visible());
                QCOMPARE(Form2->ModalResult(), int(vcl::mrNone));
            }
            QVERIFY(!widget(Form2->SpeedButton1)->hasFocus()
                    && !widget(Form2->SpeedButton2)->hasFocus());
            click(Form2->SpeedButton2);
        }));
        QVERIFY(!Form2->Visible());
    }

    void yesJumpsOnEveryMovement()
    {
        quiz::processRandom().seed(20261216);
        quiz::Random expected(20261216);
        QVERIFY(openPromptWith([&] {
            QWindow* prompt = widget(Form2)->windowHandle();
            const QWidget* yes = widget(Form2->SpeedButton1);
            for (int i = 0; i < 20; ++i) {
                hoverYes(prompt);
                const quiz::Place place = quiz::nextPlace(expected);
                QCOMPARE(yes->pos(), QPoint(place.left, place.top));
            }
            QCOMPARE(quiz::processRandom().state(), expected.state());
            click(Form2->SpeedButton2);
        }));
    }

    void yesStaysInside()
    {
        QVERIFY(openPromptWith([] {
            QWindow* prompt = widget(Form2)->windowHandle();
            const QWidget* yes = widget(Form2->SpeedButton1);
            const QRect client = widget(Form2)->rect();
            // Sweep the whole client area, over and over: wherever it lands it is inside.
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = 1; y < client.height(); y += 6) {
                    for (int x = 1 + pass; x < client.width(); x += 7) {
                        QTest::mouseMove(prompt, QPoint(x, y));
                        QVERIFY(client.contains(yes->geometry()));
                    }
                }
            }
            click(Form2->SpeedButton2);
        }));
    }

    void yesFollowsAHeldPress()
    {
        QVERIFY(openPromptWith([this] {
            QWindow* prompt = widget(Form2)->windowHandle();
            vcl::TSpeedButton* yes = Form2->SpeedButton1;
            // Bring it under a still pointer, as happens when it lands there, and press.
            const QPoint at(30, 20);
            bringYesUnder(prompt, at);
            QTest::mousePress(prompt, Qt::LeftButton, {}, at);
            QVERIFY(yes->Down());
            const QPoint from = widget(yes)->pos();
            // Every movement reaches it while the press lasts, inside the window or not.
            quiz::Random expected = quiz::processRandom();
            for (const QPoint to :
                 {QPoint(150, 120), QPoint(-40, -30), QPoint(600, 400), QPoint(5, 5)}) {
                QTest::mouseMove(prompt, to);
                const quiz::Place place = quiz::nextPlace(expected);
                QCOMPARE(widget(yes)->pos(), QPoint(place.left, place.top));
            }
            QVERIFY(widget(yes)->pos() != from
                    || expected.state() != quiz::processRandom().state());
            QTest::mouseRelease(prompt, Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY(!yes->Down());
            // Released, it no longer hears movements elsewhere.
            const QPoint rest = widget(yes)->pos();
            QTest::mouseMove(prompt, QPoint(rest.x() > 100 ? 10 : 190, rest.y() > 60 ? 5 : 130));
            QCOMPARE(widget(yes)->pos(), rest);
            click(Form2->SpeedButton2);
        }));
    }

    void clickOnYesDoesNothing()
    {
        QVERIFY(openPromptWith([] {
            QWindow* prompt = widget(Form2)->windowHandle();
            const QPoint at(60, 40);
            bringYesUnder(prompt, at, {20, 12});
            QTest::mouseClick(prompt, Qt::LeftButton, {}, at);
            QVERIFY(Form2->Visible());
            QCOMPARE(Form2->ModalResult(), int(vcl::mrNone));
            QCOMPARE(QApplication::focusWidget(), nullptr);
            click(Form2->SpeedButton2);
        }));
    }

    // A pen on "Да" works it as the mouse does: a press away from where the pointer was comes
    // after a move to its point, so "Да" jumps away first and the press lands on the prompt
    // behind it. Only where the pointer already is, with "Да" landed under it, does the press
    // reach "Да", and then its click does nothing. (A finger's tap, which Qt works the same way,
    // is the conformance suite's.)
    void pressOnYes_data()
    {
        QTest::addColumn<int>("pointer");
        QTest::addColumn<bool>("pointerThere");
        QTest::addColumn<bool>("jumpsFirst");
        QTest::addColumn<bool>("pressed");

        QTest::newRow("pen, pointer elsewhere: jumps first")
            << int(Pointer::Pen) << false << true << false;
        QTest::newRow("mouse where the pointer is: pressed, does nothing")
            << int(Pointer::Mouse) << true << false << true;
    }

    void pressOnYes()
    {
        QFETCH(int, pointer);
        QFETCH(bool, pointerThere);
        QFETCH(bool, jumpsFirst);
        QFETCH(bool, pressed);

        const QString question = questionWindowState();
        QVERIFY(openPromptWith([&] {
            QWindow* prompt = widget(Form2)->windowHandle();
            QAbstractButton* yes = widget(Form2->SpeedButton1);
            QSignalSpy yesClicks(yes, &QAbstractButton::clicked);
            QSignalSpy noClicks(widget(Form2->SpeedButton2), &QAbstractButton::clicked);

            // "Да" clear of "Нет", the pointer still on it or off in a corner.
            const QPoint start(20, 20);
            const QPoint at = start + QPoint(28, 12);
            QTest::mouseMove(prompt, pointerThere ? at : QPoint(200, 130));
            Form2->SpeedButton1->SetLeft(start.x());
            Form2->SpeedButton1->SetTop(start.y());
            QCOMPARE(widget(Form2)->childAt(at), yes);
            const QPoint landing = seedJumpClearOf(at, yes->size());
            const quint32 unmoved = quiz::processRandom().state();
            quiz::Random afterOneJump = quiz::processRandom();
            quiz::nextPlace(afterOneJump);
            const QPoint expected = jumpsFirst ? landing : start;

            QPointingDevice pen(
                QStringLiteral("pen"), 1, QInputDevice::DeviceType::Stylus,
                QPointingDevice::PointerType::Pen,
                QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
            // A platform gives a tablet event in the screen's own pixels.
            const QPointF nativeAt = QHighDpi::toNativeLocalPosition(QPointF(at), prompt);
            const QPointF nativeGlobal =
                QHighDpi::toNativeGlobalPosition(prompt->mapToGlobal(QPointF(at)), prompt);
            PromptPointerLog log;
            switch (Pointer(pointer)) {
            case Pointer::Pen:
                // The pen's press goes to the prompt's window as a tablet event, which "Да"
                // leaves; Qt then makes the mouse's events of it, as on X11 with XInput 2,
                // where a press away from the pointer comes after a move.
                qtSynthesizesMouseForThePen();
                QWindowSystemInterface::handleTabletEvent(prompt, &pen, nativeAt, nativeGlobal,
                                                          Qt::LeftButton, 0.5, 0, 0, 0, 0, 0);
                QWindowSystemInterface::flushWindowSystemEvents();
                break;
            case Pointer::Mouse:
                QTest::mousePress(prompt, Qt::LeftButton, {}, at);
                break;
            }

            // Where "Да" was when the press came, and whether the press found it.
            const PromptPointerLog::Arrival* press = log.first(QEvent::MouseButtonPress);
            QVERIFY(press);
            if (Pointer(pointer) == Pointer::Pen) {
                // The pen's press reached "Да" before anything else did, where it stood; the
                // mouse's press came after, made of it by Qt.
                const PromptPointerLog::Arrival& first = log.arrivals().constFirst();
                QCOMPARE(first.type, QEvent::TabletPress);
                QCOMPARE(first.receiver, yes);
                QCOMPARE(first.yesAt, start);
                QCOMPARE(press->device, &pen);
            }
            QCOMPARE(press->yesAt, expected);
            QCOMPARE(log.beforeThePress(QEvent::MouseMove, yes), jumpsFirst ? 1 : 0);
            QCOMPARE(log.first(QEvent::MouseButtonPress, yes) != nullptr, pressed);
            QCOMPARE(Form2->SpeedButton1->Down(), pressed);

            switch (Pointer(pointer)) {
            case Pointer::Pen:
                QWindowSystemInterface::handleTabletEvent(prompt, &pen, nativeAt, nativeGlobal,
                                                          Qt::NoButton, 0, 0, 0, 0, 0, 0);
                QWindowSystemInterface::flushWindowSystemEvents();
                QVERIFY(log.first(QEvent::MouseButtonRelease));
                QCOMPARE(log.first(QEvent::MouseButtonRelease)->device, &pen);
                break;
            case Pointer::Mouse:
                QTest::mouseRelease(prompt, Qt::LeftButton, {}, at);
                break;
            }

            // One jump at most, and that before the press; a click on "Да" changes nothing.
            QVERIFY(!Form2->SpeedButton1->Down());
            QCOMPARE(yes->pos(), expected);
            QCOMPARE(quiz::processRandom().state(), jumpsFirst ? afterOneJump.state() : unmoved);
            QVERIFY(widget(Form2)->rect().contains(yes->geometry()));
            QCOMPARE(yesClicks.count(), pressed ? 1 : 0);
            QCOMPARE(noClicks.count(), 0);
            QVERIFY(Form2->Visible() && Form2->Modal());
            QCOMPARE(Form2->ModalResult(), int(vcl::mrNone));
            QCOMPARE(QApplication::activeModalWidget(), widget(Form2));
            QCOMPARE(QApplication::focusWidget(), nullptr);
            QCOMPARE(questionWindowState(), question);
            click(Form2->SpeedButton2);
        }));
        QVERIFY(!Form2->Visible());
        QCOMPARE(questionWindowState(), question);
    }

    void yesKeepsItsPlaceBetweenOpenings()
    {
        QPoint landed;
        QVERIFY(openPromptWith([&] {
            hoverYes(widget(Form2)->windowHandle());
            landed = widget(Form2->SpeedButton1)->pos();
            click(Form2->SpeedButton2);
        }));
        QVERIFY(openPromptWith([&] {
            QCOMPARE(widget(Form2->SpeedButton1)->pos(), landed);
            click(Form2->SpeedButton2);
        }));
    }

    void yesIgnoresAPressHeldPastItsWindow()
    {
        QPoint landed;
        quint32 state = 0;
        whilePromptShown([&] {
            QWindow* prompt = widget(Form2)->windowHandle();
            vcl::TSpeedButton* yes = Form2->SpeedButton1;
            const QPoint at(30, 20);
            bringYesUnder(prompt, at);
            QTest::mousePress(prompt, Qt::LeftButton, {}, at);
            QVERIFY(yes->Down());
            key(Form2, Qt::Key_F4, Qt::AltModifier);
        });
        int result = vcl::mrNone;
        QTimer::singleShot(0, widget(Form1), [&] { result = Form2->ShowModal(); });
        QTRY_VERIFY(stepsDone_);
        QTRY_COMPARE(result, int(vcl::mrCancel));
        landed = widget(Form2->SpeedButton1)->pos();
        state = quiz::processRandom().state();
        // The press is still held: dragging over the question window moves nothing hidden.
        QWindow* question = widget(Form1)->windowHandle();
        for (const QWidget* over : {widget(Form1->Button1), widget(Form1->Button2)})
            QTest::mouseMove(question, inWindow(over, over->rect().center()));
        QCOMPARE(widget(Form2->SpeedButton1)->pos(), landed);
        QCOMPARE(quiz::processRandom().state(), state);
        QTest::mouseRelease(question, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!Form2->Visible());
    }

    void questionWindowCannotCloseUnderThePrompt()
    {
        QVERIFY(openPromptWith([] {
            widget(Form1)->windowHandle()->close();
            QVERIFY(Form1->Visible());
            QVERIFY(!vcl::Application->Terminated());
            click(Form2->SpeedButton2);
        }));
    }

    // Last: it ends the application.
    void closingTheQuestionWindowEndsTheRun()
    {
        QVERIFY(!vcl::Application->Terminated());
        key(Form1, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(vcl::Application->Terminated());
        QVERIFY(!Form1->Visible());
    }
};

VOKRINTA_PROGRAM_TEST_MAIN(FormsTest)

#include "forms_test.moc"
