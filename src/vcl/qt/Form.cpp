// Forms as top-level widgets.

#include "Widgets.h"
#include "WindowManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <cstdint>
#include <vector>

namespace vcl::qt {

namespace {

TRect fromQt(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

class FormPeer : public WidgetPeer<port::FormPeer> {
public:
    FormPeer(TForm& form, FormWidget* widget) : WidgetPeer(form, widget) {}
    ~FormPeer() override
    {
        if (form())
            form()->release();
    }

    void setBounds(int left, int top, int width, int height) override
    {
        FormWidget* w = form();
        if (w->pos() != QPoint(left, top))
            w->move(left, top);
        if (w->fixedSize)
            w->setFixedSize(width, height);
        else if (w->size() != QSize(width, height))
            w->resize(width, height);
    }

    void setText(const String& text) override { form()->setWindowTitle(toQt(text)); }

    void setBorder(TFormBorderStyle style, TBorderIcons icons) override
    {
        FormWidget* w = form();
        w->fixedSize = style == TFormBorderStyle::bsSingle;
        if (w->fixedSize) {
            w->setFixedSize(w->size());
        } else {
            w->setMinimumSize(0, 0);
            w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        w->applyWindowFlags(style, icons);
    }

    void setColor(TColor color) override { form()->setBackgroundRole(paletteRole(color)); }

    void setTaskbarTitle(const String& title) override
    {
        form()->setWindowIconText(toQt(title));
    }

    // Qt has no owner of a window but the transient parent a modal showing gives it.
    void setOwner(port::FormPeer*) override {}

    std::optional<Placement> placement() override
    {
        FormWidget* w = form();
        // A window system that draws the frame itself knows it once the window exists.
        w->winId();
        bool guessed = false;
        const QMargins margins = w->frameMargins(guessed);
        w->startPlacing(guessed);
        // pos() is the frame's, size() the client area's.
        const QRect frame(w->pos(), w->size().grownBy(margins));
        const QScreen* screen = QGuiApplication::screenAt(w->pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::nullopt;
        return Placement{fromQt(frame), fromQt(screen->availableGeometry())};
    }

    void show() override
    {
        FormWidget* w = form();
        // A window newly shown comes up on top by itself; one already shown is brought there.
        if (w->isVisible())
            w->raise();
        w->show();
        w->activateWindow();
    }

    void hide() override { form()->hide(); }

    void activate() override { form()->activateWindow(); }

    void beginModal(port::FormPeer* over) override
    {
        // X11 window managers keep a dialog above the window it is transient for, and only a
        // dialog may be transient for another window.
        FormWidget* w = form();
        QWidget* overWidget = over ? dynamic_cast<WidgetHolder&>(*over).widget() : nullptr;
        w->setWindowFlags((w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        w->setWindowModality(Qt::ApplicationModal);
        w->winId();
        w->windowHandle()->setTransientParent(overWidget ? overWidget->windowHandle() : nullptr);
    }

    // Hidden by now: shown again with Show, the form is a window like another.
    void endModal() override
    {
        form()->stopPlacing();
        form()->setWindowModality(Qt::NonModal);
    }

    // Qt keeps input from the other windows while one is modal; the window manager is asked
    // to keep them where they are too, as inert as a disabled window.
    void setInert(bool inert) override
    {
        FormWidget* w = form();
        if (inert)
            blocked_ = blockWindowFunctions(*w);
        else
            restoreWindowFunctions(*w, blocked_);
    }

    // Qt keeps one focus chain per window, made in creation order; each parent's controls go
    // into it in their tab order.
    void arrangeTabOrder() override
    {
        const TForm* f = form()->form();
        if (!f)
            return;
        const auto arrange = [](const auto& self, const TWinControl& parent) -> void {
            const std::vector<TWinControl*> ordered = parent.TabOrderedControls();
            for (std::size_t i = 1; i < ordered.size(); ++i)
                QWidget::setTabOrder(qt::widget(ordered[i - 1]), qt::widget(ordered[i]));
            for (const auto& control : parent.Controls()) {
                if (const auto* container = dynamic_cast<const TWinControl*>(control.get()))
                    self(self, *container);
            }
        };
        arrange(arrange, *f);
    }

private:
    FormWidget* form() const { return static_cast<FormWidget*>(widget()); }

    std::vector<std::uint32_t> blocked_;
};

} // namespace

QMargins FormWidget::lastFrameMargins_;

FormWidget::FormWidget(TForm& form) : QWidget(nullptr), form_(&form)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    applyWindowFlags(form.BorderStyle(), form.BorderIcons());
}

void FormWidget::applyWindowFlags(TFormBorderStyle style, TBorderIcons icons)
{
    Qt::WindowFlags flags = windowFlags() & Qt::WindowType_Mask;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & biSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (icons & biMaximize && style == TFormBorderStyle::bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
}

QMargins FormWidget::frameMargins(bool& guessed) const
{
    // A window manager's frame is known only once it has framed the window. Until then take
    // that of a form framed before, or none, and look again when it is known.
    const std::optional<QMargins> known = knownFrameMargins();
    guessed = !known;
    if (known)
        lastFrameMargins_ = *known;
    return known.value_or(lastFrameMargins_);
}

std::optional<QMargins> FormWidget::knownFrameMargins() const
{
    // Until the window is framed, what Qt finds may be nothing, or garbage from the window
    // tree as it stands (negative margins).
    const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (margins.isNull() || margins.left() < 0 || margins.top() < 0 || margins.right() < 0
        || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

void FormWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (placeGuessed_) {
        // While the window manager frames the window, the place Qt reports may be anything
        // (relative to the new frame, say): the place asked for is checked again instead.
        checkPlaceWithFrame();
        return;
    }
    if (form_ && isVisible())
        port::moved(*form_, x(), y());
}

void FormWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (form_ && isVisible())
        port::resized(*form_, width(), height());
}

bool FormWidget::event(QEvent* event)
{
    // The window manager may frame the window without moving it.
    if (event->type() == QEvent::WindowActivate)
        checkPlaceWithFrame();
    // Qt writes WM_NAME as it makes the native window (which is made by the time the window
    // is shown, and made anew after a change of its kind) and as the title changes, before
    // either event; the window is mapped after the Show event.
    const bool shown = event->type() == QEvent::Show;
    const bool handled = QWidget::event(event);
    if (shown || event->type() == QEvent::WindowTitleChange)
        writeLegacyTitle(*this);
    return handled;
}

void FormWidget::checkPlaceWithFrame()
{
    if (!placeGuessed_ || !isVisible() || !form_ || !knownFrameMargins())
        return;
    placeGuessed_ = false;
    port::framed(*form_);
}

void FormWidget::closeEvent(QCloseEvent* event)
{
    // What closing does is the form's to say; a form that hides itself hides its widget.
    event->ignore();
    if (form_)
        port::closeRequested(*form_);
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

} // namespace vcl::qt

namespace vcl::port {

std::unique_ptr<FormPeer> createForm(TForm& form)
{
    return std::make_unique<qt::FormPeer>(form, new qt::FormWidget(form));
}

} // namespace vcl::port
