// The suite's driver on Qt, on the offscreen platform: the pointer and the keys go in through
// QTest, as a platform plugin hands them to the window, a finger's tap as a touch screen's
// points; what the screen shows is read from the widgets that show the controls
// (vcl::qt::widget, Widget.h). Qt's coordinates are the layout's own.

#include "Driver.h"

#include "Widget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointingDevice>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace conformance {
namespace {

using vcl::qt::widget;

QWindow* windowOf(const vcl::TForm& form)
{
    return widget(&form)->windowHandle();
}

QPoint toQt(Point at)
{
    return {at.x, at.y};
}

QMessageBox* shownMessageBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

class QtDriver final : public Driver {
public:
    const char* name() const override { return "Qt"; }
    double scale() const override { return 1.0; }

    bool onScreen(const vcl::TForm& form) override
    {
        QWidget* w = widget(&form);
        return QTest::qWaitForWindowExposed(w) && QTest::qWaitForWindowActive(w);
    }

    void move(vcl::TForm& form, Point at) override { QTest::mouseMove(windowOf(form), toQt(at)); }

    void press(vcl::TForm& form, Point at) override
    {
        QTest::mousePress(windowOf(form), Qt::LeftButton, {}, toQt(at));
    }

    void release(vcl::TForm& form, Point at) override
    {
        QTest::mouseRelease(windowOf(form), Qt::LeftButton, {}, toQt(at));
    }

    bool tap(vcl::TForm& form, Point at) override
    {
        if (!touchScreen_) {
            // A touch screen as a platform registers one; it goes with the application.
            touchScreen_ = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
            touchScreen_->setParent(qApp);
        }
        QWindow* window = windowOf(form);
        QTest::touchEvent(window, touchScreen_).press(0, toQt(at), window);
        QTest::touchEvent(window, touchScreen_).release(0, toQt(at), window);
        return true;
    }

    void key(Key key) override
    {
        QWindow* window = QGuiApplication::focusWindow();
        if (!window)
            return;
        switch (key) {
        case Key::Tab:
            QTest::keyClick(window, Qt::Key_Tab);
            break;
        case Key::ShiftTab:
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Key::Up:
            QTest::keyClick(window, Qt::Key_Up);
            break;
        case Key::Down:
            QTest::keyClick(window, Qt::Key_Down);
            break;
        case Key::Left:
            QTest::keyClick(window, Qt::Key_Left);
            break;
        case Key::Right:
            QTest::keyClick(window, Qt::Key_Right);
            break;
        case Key::Enter:
            QTest::keyClick(window, Qt::Key_Return);
            break;
        case Key::KeypadEnter:
            QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Key::Escape:
            QTest::keyClick(window, Qt::Key_Escape);
            break;
        case Key::Space:
            QTest::keyClick(window, Qt::Key_Space);
            break;
        case Key::F4:
            QTest::keyClick(window, Qt::Key_F4);
            break;
        case Key::AltF4:
            QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
            break;
        }
    }

    // What the window manager's close comes to.
    void closeBox(vcl::TForm& form) override { windowOf(form)->close(); }

    // A loop that waits for events, not QTest's turns of the loop after each event: the step
    // goes to the next loop about to wait, which takes it on its next turn.
    void inLoop(std::function<void()> step) override
    {
        auto waiting = std::make_shared<QMetaObject::Connection>();
        *waiting = QObject::connect(QAbstractEventDispatcher::instance(),
                                    &QAbstractEventDispatcher::aboutToBlock, qApp,
                                    [waiting, step = std::move(step)] {
                                        QObject::disconnect(*waiting);
                                        QTimer::singleShot(0, qApp, step);
                                    });
    }

    Rect place(const vcl::TControl& control) override
    {
        const QWidget* w = widget(&control);
        const QRect r = control.Parent() ? w->geometry() : w->rect();
        return {r.x(), r.y(), r.width(), r.height()};
    }

    vcl::TControl* focus() override { return vcl::qt::control(QApplication::focusWidget()); }

    bool shown(const vcl::TForm& form) override { return widget(&form)->isVisible(); }

    bool active(const vcl::TForm& form) override
    {
        return QApplication::activeWindow() == widget(&form);
    }

    // A window that another's modal showing blocks takes no input.
    bool takesInput(const vcl::TForm& form) override
    {
        const QWidget* w = widget(&form);
        const QWidget* modal = QApplication::activeModalWidget();
        return w->isVisible() && w->isEnabled() && (!modal || modal == w);
    }

    // The grab shows the face under the control, so ink is what is nearer the text colour.
    bool ink(const vcl::TControl& control, Rect area) override
    {
        QWidget* w = widget(&control);
        const QImage image = w->grab(QRect(area.left, area.top, area.width, area.height)).toImage();
        const int threshold = (qGray(w->palette().color(QPalette::WindowText).rgb())
                               + qGray(w->palette().color(QPalette::Window).rgb()))
                              / 2;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < threshold)
                    return true;
            }
        }
        return false;
    }

    std::optional<Message> messageBox() override
    {
        if (const QMessageBox* box = shownMessageBox())
            return Message{box->windowTitle().toStdString(), box->text().toStdString()};
        return std::nullopt;
    }

    void dismissMessageBox() override
    {
        if (QMessageBox* box = shownMessageBox())
            box->done(QMessageBox::Ok);
    }

private:
    QPointingDevice* touchScreen_ = nullptr;
};

} // namespace

Driver& driver()
{
    static QtDriver qt;
    return qt;
}

} // namespace conformance
