#include "CommandLine.h"

#include "Application.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdlib>

namespace vcl {

namespace {

struct QtOption {
    const char* name;
    const char* valueName;
    const char* description; // nullptr: accepted, not listed in the help
};

// Qt's options that take a value, so that a value is never taken for an option of ours
// (`-qwindowtitle --help` names a window). Qt's options without a value need no entry.
const QtOption qtOptions[] = {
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

const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help"),
                                     QStringLiteral("?")},
                                    QStringLiteral("Shows this help and exits."));
const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Shows the version and exits."));

// Qt's convention: -display and --display are the same option.
void setUp(QCommandLineParser& parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(helpOption);
    parser.addOption(versionOption);
}

} // namespace

void answerHelpOrVersion(int argc, char** argv, const TVersionInfo& info)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    setUp(parser);
    parser.setApplicationDescription(QString::fromStdString(info.fileDescription));
    for (const QtOption& option : qtOptions) {
        QCommandLineOption qt(QString::fromLatin1(option.name),
                              QString::fromUtf8(option.description ? option.description : ""),
                              QString::fromLatin1(option.valueName));
        if (!option.description)
            qt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qt);
    }
    // Options unknown here may be Qt's own; they are judged once Qt has taken its share.
    parser.parse(arguments);
    if (!parser.isSet(helpOption) && !parser.isSet(versionOption))
        return;

    QCoreApplication::setApplicationName(QString::fromStdString(info.internalName));
    QCoreApplication::setApplicationVersion(QString::fromStdString(info.productVersion));
    QCoreApplication core(argc, argv);
    if (parser.isSet(helpOption))
        parser.showHelp(EXIT_SUCCESS);
    parser.showVersion();
}

void refuseOtherArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    setUp(parser);
    if (!parser.parse(arguments)) {
        // "Unknown option 'x'." reads better inside our line as "unknown option 'x'".
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        if (!error.isEmpty())
            error[0] = error[0].toLower();
        throw EStartupError(error.toStdString() + " (--help lists the options)");
    }
    const QStringList rest = parser.positionalArguments();
    if (!rest.isEmpty())
        throw EStartupError("unexpected argument '" + rest.first().toStdString()
                            + "' (--help lists the options)");
}

} // namespace vcl
