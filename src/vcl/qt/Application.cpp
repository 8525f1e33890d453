#include "Application.h"

#include "Accessibility.h"
#include "CommandLine.h"
#include "Environment.h"
#include "Fonts.h"
#include "Resources.h"
#include "VersionInfo.h"
#include "Wayland.h"
#include "Widget.h"
#include "Widgets.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vcl {

struct TApplication::Port {
    std::unique_ptr<QApplication> qt;
};

namespace {

// What Qt says while it connects to the display, held back until we know whether it could:
// when it cannot, Qt gives several lines and then ends the process with abort(), leaving a
// core dump behind for what is only a missing display. The user gets one line instead.
struct StartupMessages {
    QString program; // the command's name, which the one line starts with
    QtMessageHandler previous = nullptr;
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    std::vector<Held> held;
    std::mutex lock; // Qt may log from threads of its own while it starts
};
StartupMessages startupMessages;

// Qt's switches that make a warning or a critical message end the process (with abort(),
// once the handler returns).
bool fatalByRequest(QtMsgType type)
{
    const auto set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    switch (type) {
    case QtWarningMsg:
        return set("QT_FATAL_WARNINGS");
    case QtCriticalMsg:
        return set("QT_FATAL_WARNINGS") || set("QT_FATAL_CRITICALS");
    default:
        return false;
    }
}

// The part of a Qt message worth showing: its first line, without Qt's trailing dot.
QString firstLine(const QString& message)
{
    QString line = message.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.endsWith(QLatin1Char('.')))
        line.chop(1);
    return line;
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message)
{
    const std::lock_guard guard(startupMessages.lock);
    if (fatalByRequest(type)) {
        // The user asked for the run to stop at this message: it stops, plainly.
        std::fprintf(stderr, "%s: %s\n", qPrintable(startupMessages.program),
                     qPrintable(firstLine(message)));
        std::_Exit(EXIT_FAILURE);
    }
    if (type != QtFatalMsg) {
        startupMessages.held.push_back({type, QByteArray(context.category), message});
        return;
    }
    // The first thing Qt complained of is the cause (a display it could not connect to, a
    // platform it does not know); the fatal message only says that start-up failed.
    QString cause = firstLine(message);
    for (const StartupMessages::Held& held : startupMessages.held) {
        if (held.type != QtDebugMsg && held.type != QtInfoMsg) {
            cause = firstLine(held.text);
            break;
        }
    }
    std::fprintf(stderr, "%s: cannot open a display: %s\n", qPrintable(startupMessages.program),
                 qPrintable(cause));
    std::_Exit(EXIT_FAILURE);
}

// Qt's start-up is over: what it said goes out as it would have, unless start-up failed
// for a reason of our own, which is then the one thing to tell.
void releaseStartupMessages(bool show)
{
    qInstallMessageHandler(startupMessages.previous);
    const std::lock_guard guard(startupMessages.lock);
    for (const StartupMessages::Held& held : startupMessages.held) {
        if (!show)
            break;
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    startupMessages.held.clear();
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
    if (port_)
        qt::finishWaylandReads();
    port_.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    const std::optional<TVersionInfo> info = programVersionInfo();
    namedByVersionInfo_ = info.has_value();
    // A program that carries no VERSIONINFO goes by its command's name, with no version.
    const TVersionInfo identity = info.value_or([this] {
        const String command = QString::fromLocal8Bit(argc_ > 0 ? argv_[0] : "")
                                   .section(QLatin1Char('/'), -1)
                                   .toStdString();
        return TVersionInfo{command, command, "", "", ""};
    }());
    answerHelpOrVersion(argc_, argv_, identity);
    if (info) {
        // The id names the program to the desktop: its window class on X11, its app id on
        // Wayland, its desktop entry.
        QCoreApplication::setApplicationName(QString::fromStdString(info->appId));
        QCoreApplication::setApplicationVersion(QString::fromStdString(info->productVersion));
        QGuiApplication::setDesktopFileName(QString::fromStdString(info->appId));
    }

    // The classic look: Qt's own Windows style, set before Qt starts so that a style the
    // user asks for (-style, QT_STYLE_OVERRIDE) replaces it, as Qt's options do any default.
    QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"));
    if (classic)
        QApplication::setStyle(classic);

    keepToExistingPlaces();

    // Qt decides what a display is (-platform, -display, QT_QPA_PLATFORM, DISPLAY, ...).
    startupMessages.program = QString::fromStdString(identity.internalName);
    startupMessages.previous = qInstallMessageHandler(startupMessageHandler);
    port_ = std::make_unique<Port>(Port{std::make_unique<QApplication>(argc_, argv_)});
    try {
        refuseOtherArguments(QCoreApplication::arguments());
    } catch (...) {
        releaseStartupMessages(false);
        throw;
    }
    releaseStartupMessages(true);

    if (classic && QApplication::style() == classic) {
        // Every colour of the style's own palette: one that sets none explicitly would only
        // fill in what the platform's palette leaves open, which is nothing.
        QPalette palette = classic->standardPalette();
        palette.setResolveMask(~QPalette::ResolveMask(0));
        QApplication::setPalette(palette);
    } else
        delete classic; // the user's style took its place

    // Closing the main window ends the run, whatever else is open or hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    installAccessibility();
    try {
        registerEmbeddedFonts();
    } catch (const std::exception& e) {
        throw EStartupError(e.what());
    }
    // MAINICON is the icon of every window and of the taskbar entry. It is read as the PNG
    // it is, by Qt's own reader: QIcon(path), or a reader left to detect the format, would
    // ask every image plugin Qt has, and load them all (gif, ico, jpeg, ...) for an icon
    // that needs none of them.
    QImageReader icon(QStringLiteral(":/icons/MAINICON.png"), "png");
    icon.setAutoDetectImageFormat(false);
    const QImage image = icon.read();
    if (!image.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

std::optional<String> programResource(const String& name)
{
    // Qt's resource system: the build puts them under :/ by these names.
    QFile file(QStringLiteral(":/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return String(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<TVersionInfo> programVersionInfo()
{
    const std::optional<String> text = programResource("VERSIONINFO");
    if (!text)
        return std::nullopt;
    return parseVersionInfo(*text, "VERSIONINFO");
}

void TApplication::SetTitle(const String& utf8)
{
    const QString value = qt::toQt(utf8);
    title_ = utf8;
    // Not the display name: Qt would append that to every window title. A program that
    // carries no VERSIONINFO is known to the desktop by its title.
    if (!namedByVersionInfo_) {
        QCoreApplication::setApplicationName(value);
        QGuiApplication::setDesktopFileName(value.toLower());
    }
    for (const auto& form : forms_)
        qt::widget(form.get())->setWindowIconText(value);
}

void TApplication::adopt(std::unique_ptr<TForm> form)
{
    if (!mainForm_)
        mainForm_ = form.get();
    qt::widget(form.get())->setWindowIconText(qt::toQt(title_));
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

void TApplication::ShowException(const String& message)
{
    QMessageBox::critical(QApplication::activeWindow(), qt::toQt(title_), qt::toQt(message));
}

} // namespace vcl
