// The application's side of the Qt port: Qt's start, its event loops and its message box.

#include "Accessibility.h"
#include "Environment.h"
#include "Fonts.h"
#include "Wayland.h"
#include "Widget.h"
#include "Widgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vcl::qt {

namespace {

// What Qt says while it connects to the display, held back until we know whether it could:
// when it cannot, Qt gives several lines and then ends the process with abort(), leaving a
// core dump behind for what is only a missing display. The user gets one line instead.
struct StartupMessages {
    QString program;                 // the command's name, which the one line starts with
    bool noRuntimeDirectory = false; // Qt was left without one on purpose (Environment.h)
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
    if (startupMessages.noRuntimeDirectory && isRuntimeDirectoryMessage(qPrintable(message)))
        return;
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

// The area the forms are kept inside is a screen's available geometry: it changes with the
// screen's size or turn, a panel, a screen added or removed and the primary screen. Each
// change tells the forms once, after the events that came with it: Qt moves the windows of
// a screen that goes only once it has said it goes, and one change of size may say so twice
// (the geometry, then the available area).
void watchScreens()
{
    static bool pending = false;
    const auto changed = [] {
        if (pending)
            return;
        pending = true;
        QMetaObject::invokeMethod(
            qApp,
            [] {
                pending = false;
                port::areaChanged();
            },
            Qt::QueuedConnection);
    };
    const auto watch = [changed](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, qApp, changed);
        QObject::connect(screen, &QScreen::availableGeometryChanged, qApp, changed);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [watch, changed](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, changed);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, qApp, changed);
}

} // namespace

class Platform : public port::Platform {
public:
    explicit Platform(std::unique_ptr<QApplication> application)
        : application_(std::move(application))
    {
    }

    // The application's own loop is Qt's: it ends when Qt's does.
    void run(const std::function<bool()>& done) override
    {
        if (!done() && !quitting_)
            QApplication::exec();
    }

    bool runUntil(const std::function<bool()>& done) override
    {
        QEventLoop loop;
        loops_.push_back(&loop);
        while (!done() && !quitting_)
            loop.exec(QEventLoop::DialogExec);
        loops_.pop_back();
        // What ended this one may have ended the one outside it too.
        if (!loops_.empty())
            loops_.back()->quit();
        return !quitting_;
    }

    void wake() override
    {
        if (!loops_.empty())
            loops_.back()->quit();
    }

    void quit() override
    {
        quitting_ = true;
        // Leaves every running event loop, the nested ones included.
        QCoreApplication::exit(EXIT_SUCCESS);
    }

    TForm* activeForm() const override
    {
        return dynamic_cast<TForm*>(control(QApplication::activeWindow()));
    }

    void showMessage(const String& title, const String& message) override
    {
        QMessageBox::critical(QApplication::activeWindow(), toQt(title), toQt(message));
    }

    void setTitle(const String& title, bool namedByVersionInfo) override
    {
        // Not the display name: Qt would append that to every window title. A program that
        // carries no VERSIONINFO is known to the desktop by its title.
        if (namedByVersionInfo)
            return;
        const QString value = toQt(title);
        QCoreApplication::setApplicationName(value);
        QGuiApplication::setDesktopFileName(value.toLower());
    }

    void finish() override { finishWaylandReads(); }

private:
    std::unique_ptr<QApplication> application_;
    std::vector<QEventLoop*> loops_;
    bool quitting_ = false;
};

} // namespace vcl::qt

namespace vcl::port {

// The command line's own convention: an argument the program does not read is refused, and
// --help and --version answer on standard output.
const CommandLine& commandLine()
{
    static const CommandLine convention;
    return convention;
}

// Qt's options that take a value, so that a value is never taken for an option of ours
// (`-qwindowtitle --help` names a window). Qt's options without a value need no entry.
const std::vector<Option>& platformOptions()
{
    static const std::vector<Option> options{
        {"platform", "name", "The window system plugin: xcb, wayland, offscreen, ..."},
        {"display", "display", "The X display to open."},
        {"style", "style", "The widget style, in place of the classic look."},
        {"platformpluginpath", "path", nullptr},
        {"platformtheme", "theme", nullptr},
        {"plugin", "plugin", nullptr},
        {"qwindowgeometry", "geometry", nullptr},
        {"qwindowicon", "icon", nullptr},
        {"qwindowtitle", "title", nullptr},
        {"geometry", "geometry", nullptr},
        {"icon", "icon", nullptr},
        {"title", "title", nullptr},
        {"name", "name", nullptr},
        {"visual", "visual", nullptr},
        {"session", "session", nullptr},
        {"stylesheet", "file", nullptr},
    };
    return options;
}

std::unique_ptr<Platform> start(int& argc, char** argv, const TVersionInfo& identity,
                                bool namedByVersionInfo)
{
    using namespace qt;
    if (namedByVersionInfo) {
        // The id names the program to the desktop: its window class on X11, its app id on
        // Wayland, its desktop entry.
        QCoreApplication::setApplicationName(QString::fromStdString(identity.appId));
        QCoreApplication::setApplicationVersion(QString::fromStdString(identity.productVersion));
        QGuiApplication::setDesktopFileName(QString::fromStdString(identity.appId));
    }

    // The classic look: Qt's own Windows style, set before Qt starts so that a style the
    // user asks for (-style, QT_STYLE_OVERRIDE) replaces it, as Qt's options do any default.
    QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"));
    if (classic)
        QApplication::setStyle(classic);

    startupMessages.noRuntimeDirectory = keepToExistingPlaces();

    // Qt decides what a display is (-platform, -display, QT_QPA_PLATFORM, DISPLAY, ...).
    startupMessages.program = QString::fromStdString(identity.internalName);
    startupMessages.previous = qInstallMessageHandler(startupMessageHandler);
    auto platform = std::make_unique<qt::Platform>(std::make_unique<QApplication>(argc, argv));
    try {
        checkArguments(argc, argv);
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
    watchScreens();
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
    return platform;
}

std::optional<String> resource(const String& name)
{
    // Qt's resource system: the build puts them under :/ by these names.
    QFile file(QStringLiteral(":/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return String(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool hasFace(const String& face)
{
    return QFontDatabase::families().contains(qt::toQt(face), Qt::CaseInsensitive);
}

} // namespace vcl::port
