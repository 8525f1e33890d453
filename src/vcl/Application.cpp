#include "Application.h"

#include "Fonts.h"
#include "Form.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace vcl {

TApplication* Application = nullptr;

TShiftState shiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState state;
    if (modifiers & Qt::ShiftModifier)
        state |= ssShift;
    if (modifiers & Qt::AltModifier)
        state |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        state |= ssCtrl;
    if (buttons & Qt::LeftButton)
        state |= ssLeft;
    if (buttons & Qt::RightButton)
        state |= ssRight;
    if (buttons & Qt::MiddleButton)
        state |= ssMiddle;
    return state;
}

void handleException() noexcept
{
    QString message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception.");
    }
    try {
        if (Application)
            Application->ShowException(message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

namespace {

// Qt ends the process with abort() when no platform plugin can start, leaving a core dump
// behind for what is only a missing display. During start-up a fatal message ends it plainly.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message)
{
    if (type != QtFatalMsg) {
        qt_message_output(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::_Exit(EXIT_FAILURE);
}

bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const auto set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv)
{
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go first, newest first, while Qt is still there to take their windows down.
    while (!forms_.empty())
        forms_.pop_back();
    qt_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    if (!displayAvailable())
        throw EStartupError("cannot start: there is no display (neither DISPLAY nor "
                            "WAYLAND_DISPLAY is set)");
    const QtMessageHandler previous = qInstallMessageHandler(startupMessageHandler);
    qt_ = std::make_unique<QApplication>(argc_, argv_);
    qInstallMessageHandler(previous);
    // Closing the main window ends the run, whatever else is open or hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    // The classic look everywhere: Qt's own Windows style with its standard palette.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
    try {
        registerEmbeddedFonts();
    } catch (const std::exception& e) {
        throw EStartupError(e.what());
    }
    // MAINICON is the icon of every window and of the taskbar entry.
    const QString icon = QStringLiteral(":/icons/MAINICON.png");
    if (QFile::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));
}

void TApplication::SetTitle(const QString& value)
{
    title_ = value;
    // Not the display name: Qt would append that to every window title. The application
    // name gives the window class, and the desktop entry is the title in lower case.
    QCoreApplication::setApplicationName(value);
    QGuiApplication::setDesktopFileName(value.toLower());
    for (const auto& form : forms_)
        form->setWindowIconText(value);
}

void TApplication::adopt(std::unique_ptr<TForm> form)
{
    if (!mainForm_)
        mainForm_ = form.get();
    form->setWindowIconText(title_);
    forms_.push_back(std::move(form));
}

int TApplication::Run()
{
    if (!mainForm_ || terminated_)
        return EXIT_SUCCESS;
    mainForm_->Show();
    QApplication::exec();
    return EXIT_SUCCESS;
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Leaves every running event loop, the modal ones included.
    QCoreApplication::exit(EXIT_SUCCESS);
}

void TApplication::ShowException(const QString& message)
{
    QMessageBox::critical(QApplication::activeWindow(), title_, message);
}

} // namespace vcl
