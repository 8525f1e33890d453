#include "Form.h"

#include "Application.h"
#include "WindowManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vcl {

QMargins TForm::knownFrameMargins_;

QRect keptInside(const QRect& frame, const QRect& area)
{
    const auto fit = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return QRect(QPoint(fit(frame.x(), frame.width(), area.x(), area.width()),
                        fit(frame.y(), frame.height(), area.y(), area.height())),
                 frame.size());
}

TForm::TForm() : TControl(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    applyWindowFlags();
}

TForm::~TForm() = default;

void TForm::SetClientWidth(int value)
{
    if (borderStyle_ == TFormBorderStyle::bsSingle)
        setFixedWidth(value);
    else
        resize(value, height());
}

void TForm::SetClientHeight(int value)
{
    if (borderStyle_ == TFormBorderStyle::bsSingle)
        setFixedHeight(value);
    else
        resize(width(), value);
}

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    borderStyle_ = value;
    if (value == TFormBorderStyle::bsSingle) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    applyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons value)
{
    borderIcons_ = value;
    applyWindowFlags();
}

void TForm::applyWindowFlags()
{
    Qt::WindowFlags flags = windowFlags() & Qt::WindowType_Mask;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderIcons_ & biSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_ & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (borderIcons_ & biMaximize && borderStyle_ == TFormBorderStyle::bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
}

void TForm::Show()
{
    if (!placed_) {
        // A window system that draws the frame itself knows it once the window exists; a
        // window manager's frame is known only once it has framed the window. Until then take
        // that of a form framed before, or none, and look again when it is known.
        placed_ = true;
        winId();
        const std::optional<QMargins> known = frameMargins();
        placeGuessed_ = !known;
        if (known)
            knownFrameMargins_ = *known;
        placeAskedFor_ = keptOnScreen(pos(), known.value_or(knownFrameMargins_));
        if (placeAskedFor_ != pos())
            move(placeAskedFor_);
    }
    // A window newly shown comes up on top by itself; one already shown is brought there.
    if (isVisible())
        raise();
    show();
    activateWindow();
}

QPoint TForm::keptOnScreen(QPoint place, const QMargins& frameMargins) const
{
    // `place` is the frame's, size() the client area's.
    const QRect frame(place, size().grownBy(frameMargins));
    const QScreen* screen = QGuiApplication::screenAt(place);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? keptInside(frame, screen->availableGeometry()).topLeft() : place;
}

void TForm::moveEvent(QMoveEvent* event)
{
    TControl::moveEvent(event);
    checkPlaceWithFrame();
}

bool TForm::event(QEvent* event)
{
    // The window manager may frame the window without moving it.
    if (event->type() == QEvent::WindowActivate)
        checkPlaceWithFrame();
    return TControl::event(event);
}

std::optional<QMargins> TForm::frameMargins() const
{
    // Until the window is framed, what Qt finds may be nothing, or garbage from the window
    // tree as it stands (negative margins).
    const QMargins margins = windowHandle()->frameMargins();
    if (margins.isNull() || margins.left() < 0 || margins.top() < 0 || margins.right() < 0
        || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

void TForm::checkPlaceWithFrame()
{
    if (!placeGuessed_ || !isVisible())
        return;
    const std::optional<QMargins> margins = frameMargins();
    if (!margins)
        return;
    // While the window manager frames the window, the place Qt reports may be anything
    // (relative to the new frame, say): check the place asked for, with the frame now known.
    knownFrameMargins_ = *margins;
    placeGuessed_ = false;
    const QPoint place = keptOnScreen(placeAskedFor_, *margins);
    if (place != placeAskedFor_) {
        placeAskedFor_ = place;
        move(place);
    }
}

int TForm::ShowModal()
{
    if (isVisible() || modalLoop_)
        return mrNone;

    // The form shown over: X11 window managers keep a dialog above the window it is
    // transient for, and only a dialog may be transient for another window.
    QWidget* over = QApplication::activeWindow();
    if (!over && Application)
        over = Application->MainForm();
    if (over == this)
        over = nullptr;
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    winId();
    windowHandle()->setTransientParent(over ? over->windowHandle() : nullptr);

    // Qt keeps input from the other windows; the window manager is asked to keep them where
    // they are too, as inert as a disabled window.
    std::vector<std::pair<QPointer<QWidget>, std::vector<std::uint32_t>>> blocked;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && qobject_cast<TForm*>(window))
            blocked.emplace_back(window, blockWindowFunctions(*window));
    }

    modalResult_ = mrNone;
    QEventLoop loop;
    modalLoop_ = &loop;
    Show();
    while (modalResult_ == mrNone && !(Application && Application->Terminated()))
        loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    placeGuessed_ = false; // from here on the place is the user's
    hide();
    for (const auto& [window, saved] : blocked) {
        if (window)
            restoreWindowFunctions(*window, saved);
    }
    if (over)
        over->activateWindow();
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::SetModalResult(int value)
{
    modalResult_ = value;
    if (modalLoop_ && value != mrNone)
        modalLoop_->quit();
}

void TForm::Close()
{
    close();
}

void TForm::closeEvent(QCloseEvent* event)
{
    if (modalLoop_) {
        event->ignore();
        SetModalResult(mrCancel);
        return;
    }
    if (Application && Application->MainForm() == this) {
        // A window blocked by a modal one takes no input, a close request included.
        if (QApplication::activeModalWidget()) {
            event->ignore();
            return;
        }
        Application->Terminate();
    }
    event->accept();
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // Alt+F4 closes the window, as the system does where no window manager takes the key.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        Close();
        return;
    }
    TControl::keyPressEvent(event);
}

void TForm::ArrangeTabOrder()
{
    // Qt keeps one focus chain per window, made in creation order; findChildren walks the
    // controls in that order.
    std::map<QWidget*, std::vector<std::pair<int, QWidget*>>> byParent;
    for (QWidget* control : findChildren<QWidget*>()) {
        const QVariant order = control->property(tabOrderProperty);
        if (order.isValid())
            byParent[control->parentWidget()].push_back({order.toInt(), control});
    }
    for (auto& [parent, controls] : byParent) {
        std::stable_sort(controls.begin(), controls.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 1; i < controls.size(); ++i)
            QWidget::setTabOrder(controls[i - 1].second, controls[i].second);
    }
}

void TForm::DoCreate()
{
    fire(OnCreate, this);
}

} // namespace vcl
