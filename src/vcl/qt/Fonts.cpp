#include "Fonts.h"

#include "Port.h"
#include "Widgets.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QString>

#include <stdexcept>
#include <string>

namespace vcl::qt {

void registerEmbeddedFonts()
{
    const QString folder = QStringLiteral(":/fonts/");
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString path = folder + file;
        if (QFontDatabase::addApplicationFont(path) < 0)
            throw std::runtime_error("Cannot register the embedded font " + path.toStdString());
    }
    // The controls are given the stand-ins by name; any other font asked for by a face a
    // layout names finds them too.
    for (const port::FontStandIns& entry : port::fontStandIns()) {
        QStringList standIns;
        for (const String& standIn : entry.standIns)
            standIns << toQt(standIn);
        QFont::insertSubstitutions(toQt(entry.face), standIns);
    }
}

} // namespace vcl::qt
