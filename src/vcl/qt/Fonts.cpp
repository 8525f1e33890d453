#include "Fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QString>

#include <stdexcept>
#include <string>

namespace vcl {

namespace {

const QString fontFolder = QStringLiteral(":/fonts/");

struct Substitution {
    const char* family;
    const char* replacement;
};

const Substitution substitutions[] = {
    {"Comic Sans MS", "Comic Relief"},
    {"MS Sans Serif", "Liberation Sans"},
};

} // namespace

void registerEmbeddedFonts()
{
    const QStringList files = QDir(fontFolder).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString path = fontFolder + file;
        if (QFontDatabase::addApplicationFont(path) < 0)
            throw std::runtime_error("Cannot register the embedded font " + path.toStdString());
    }

    for (const Substitution& s : substitutions)
        QFont::insertSubstitution(QString::fromLatin1(s.family),
                                  QString::fromLatin1(s.replacement));
}

QStringList fontFamilies(const QString& family)
{
    const QStringList standIns = QFont::substitutes(family);
    if (standIns.isEmpty() || QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        return {family};
    return standIns;
}

} // namespace vcl
