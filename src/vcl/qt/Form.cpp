#include "Application.h"
#include "Widgets.h"
#include "WindowManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <optional>
#include <utility>
#include <vector>

namespace vcl {

namespace {

qt::FormWidget& formWidget(const TForm& form)
{
    return static_cast<qt::FormWidget&>(*form.peer().widget);
}

QRect toQt(const TRect& r)
{
    return QRect(QPoint(r.Left, r.Top), QSize(r.Width(), r.Height()));
}

TRect fromQt(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

TForm::TForm() : TWinControl(nullptr)
{
    setPeer(qt::makePeer(*this, new qt::FormWidget(*this)));
}

TForm::~TForm()
{
    formWidget(*this).release();
}

String TForm::Caption() const
{
    return qt::fromQt(formWidget(*this).windowTitle());
}

void TForm::SetCaption(const String& value)
{
    formWidget(*this).setWindowTitle(qt::toQt(value));
}

void TForm::SetClientWidth(int value)
{
    QWidget& w = formWidget(*this);
    if (borderStyle_ == TFormBorderStyle::bsSingle)
        w.setFixedWidth(value);
    else
        w.resize(value, w.height());
}

void TForm::SetClientHeight(int value)
{
    QWidget& w = formWidget(*this);
    if (borderStyle_ == TFormBorderStyle::bsSingle)
        w.setFixedHeight(value);
    else
        w.resize(w.width(), value);
}

void TForm::SetBorderStyle(TFormBorderStyle value)
{
    QWidget& w = formWidget(*this);
    borderStyle_ = value;
    if (value == TFormBorderStyle::bsSingle) {
        w.setFixedSize(w.size());
    } else {
        w.setMinimumSize(0, 0);
        w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    formWidget(*this).applyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons value)
{
    borderIcons_ = value;
    formWidget(*this).applyWindowFlags();
}

void TForm::SetColor(TColor value)
{
    formWidget(*this).setBackgroundRole(qt::paletteRole(value));
}

void TForm::Show()
{
    qt::FormWidget& w = formWidget(*this);
    w.placeOnFirstShow();
    // A window newly shown comes up on top by itself; one already shown is brought there.
    if (w.isVisible())
        w.raise();
    w.show();
    w.activateWindow();
}

int TForm::ShowModal()
{
    qt::FormWidget& w = formWidget(*this);
    if (w.isVisible() || modal_)
        return mrNone;

    // The form shown over: X11 window managers keep a dialog above the window it is
    // transient for, and only a dialog may be transient for another window.
    QWidget* over = QApplication::activeWindow();
    if (!over && Application && Application->MainForm())
        over = qt::widget(Application->MainForm());
    if (over == &w)
        over = nullptr;
    w.setWindowFlags((w.windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    w.setWindowModality(Qt::ApplicationModal);
    w.winId();
    w.windowHandle()->setTransientParent(over ? over->windowHandle() : nullptr);

    // Qt keeps input from the other windows; the window manager is asked to keep them where
    // they are too, as inert as a disabled window.
    std::vector<std::pair<QPointer<QWidget>, std::vector<std::uint32_t>>> blocked;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &w && window->isVisible() && qobject_cast<qt::FormWidget*>(window))
            blocked.emplace_back(window, blockWindowFunctions(*window));
    }

    modalResult_ = mrNone;
    QEventLoop loop;
    w.modalLoop = &loop;
    modal_ = true;
    Show();
    while (modalResult_ == mrNone && !(Application && Application->Terminated()))
        loop.exec(QEventLoop::DialogExec);
    modal_ = false;
    w.modalLoop = nullptr;
    w.stopPlacing();
    w.hide();
    // Shown again with Show, the form is a window like another.
    w.setWindowModality(Qt::NonModal);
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
    QEventLoop* loop = formWidget(*this).modalLoop;
    if (loop && value != mrNone)
        loop->quit();
}

void TForm::Close()
{
    formWidget(*this).close();
}

void TForm::ArrangeTabOrder()
{
    // Qt keeps one focus chain per window, made in creation order; each parent's controls
    // are put into it in their tab order.
    const auto arrange = [](const auto& self, const TWinControl& parent) -> void {
        const std::vector<TWinControl*> ordered = parent.TabOrderedControls();
        for (std::size_t i = 1; i < ordered.size(); ++i)
            QWidget::setTabOrder(qt::widget(ordered[i - 1]), qt::widget(ordered[i]));
        for (const auto& control : parent.Controls()) {
            if (const auto* container = dynamic_cast<const TWinControl*>(control.get()))
                self(self, *container);
        }
    };
    arrange(arrange, *this);
    // The reader arranges the tab order last, once the layout is loaded: its labels take
    // the sizes of their texts now, with the fonts they ended with.
    for (qt::LabelWidget* label : formWidget(*this).findChildren<qt::LabelWidget*>())
        label->settleBounds();
}

namespace qt {

QMargins FormWidget::knownFrameMargins_;

FormWidget::FormWidget(TForm& form) : QWidget(nullptr), form_(&form)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    applyWindowFlags();
}

void FormWidget::applyWindowFlags()
{
    const TFormBorderStyle borderStyle =
        form_ ? form_->BorderStyle() : TFormBorderStyle::bsSizeable;
    const TBorderIcons icons = form_ ? form_->BorderIcons() : TBorderIcons();
    Qt::WindowFlags flags = windowFlags() & Qt::WindowType_Mask;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & biSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (icons & biMaximize && borderStyle == TFormBorderStyle::bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
}

void FormWidget::placeOnFirstShow()
{
    if (placed_)
        return;
    // A window system that draws the frame itself knows it once the window exists; a window
    // manager's frame is known only once it has framed the window. Until then take that of a
    // form framed before, or none, and look again when it is known.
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

QPoint FormWidget::keptOnScreen(QPoint place, const QMargins& frameMargins) const
{
    // `place` is the frame's, size() the client area's.
    const QRect frame(place, size().grownBy(frameMargins));
    const QScreen* screen = QGuiApplication::screenAt(place);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return place;
    const TRect kept = keptInside(vcl::fromQt(frame), vcl::fromQt(screen->availableGeometry()));
    return vcl::toQt(kept).topLeft();
}

void FormWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    checkPlaceWithFrame();
}

bool FormWidget::event(QEvent* event)
{
    // The window manager may frame the window without moving it.
    if (event->type() == QEvent::WindowActivate)
        checkPlaceWithFrame();
    return QWidget::event(event);
}

std::optional<QMargins> FormWidget::frameMargins() const
{
    // Until the window is framed, what Qt finds may be nothing, or garbage from the window
    // tree as it stands (negative margins).
    const QMargins margins = windowHandle()->frameMargins();
    if (margins.isNull() || margins.left() < 0 || margins.top() < 0 || margins.right() < 0
        || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

void FormWidget::checkPlaceWithFrame()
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

void FormWidget::closeEvent(QCloseEvent* event)
{
    if (!form_) {
        event->accept();
        return;
    }
    if (form_->Modal()) {
        event->ignore();
        form_->SetModalResult(mrCancel);
        return;
    }
    if (Application && Application->MainForm() == form_) {
        // A window blocked by a modal one takes no input, a close request included.
        if (QApplication::activeModalWidget()) {
            event->ignore();
            return;
        }
        Application->Terminate();
    }
    event->accept();
}

void FormWidget::keyPressEvent(QKeyEvent* event)
{
    // Alt+F4 closes the window, as the system does where no window manager takes the key.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qt
} // namespace vcl
