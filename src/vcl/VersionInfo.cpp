/*
 * Parses a VERSIONINFO text of Key=Value lines into a TVersionInfo, using a table that maps each
 * key name to a member. Any malformed, unknown, repeated, empty or missing key throws
 * EStartupError naming the resource. programVersionInfo reads the text from the Qt resource
 * :/VERSIONINFO.
 */
#include "VersionInfo.h"

#include "Application.h"

#include <QFile>
#include <QList>

#include <array>
#include <utility>

namespace vcl {

namespace {

struct Key {
    const char* name;
    QString TVersionInfo::*field;
};

// The order of this table is also the order in which missing keys are checked.
const std::array<Key, 5> keys{{
    {"ProductName", &TVersionInfo::productName},
    {"InternalName", &TVersionInfo::internalName},
    {"ProductVersion", &TVersionInfo::productVersion},
    {"FileDescription", &TVersionInfo::fileDescription},
    {"AppId", &TVersionInfo::appId},
}};

[[noreturn]] void fail(const QString& resource, int line, const QString& what)
{
    throw EStartupError(QStringLiteral("%1 line %2: %3").arg(resource).arg(line).arg(what)
                            .toStdString());
}

} // namespace

TVersionInfo parseVersionInfo(const QByteArray& text, const QString& resource)
{
    TVersionInfo info;
    // Marks keys already given, so repeats are refused and gaps are found at the end.
    std::array<bool, keys.size()> seen{};
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int number = int(index + 1);
        QByteArray line = lines[index];
        // Dropping a trailing CR lets files with CRLF endings parse.
        if (line.endsWith('\r'))
            line.chop(1);
        // Only a '#' in the first column starts a comment. The name is not trimmed, so
        // "ProductName =x" is an unknown key.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // A result of -1 means there is no '=', and 0 means the name is empty. Both are refused.
        if (equals <= 0)
            fail(resource, number, QStringLiteral("expected Key=Value"));
        const QByteArray name = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (value.isEmpty())
            fail(resource, number, QStringLiteral("%1 has no value").arg(QString::fromUtf8(name)));
        std::size_t k = 0;
        while (k < keys.size() && name != keys[k].name)
            ++k;
        if (k == keys.size())
            fail(resource, number, QStringLiteral("unknown key '%1'").arg(QString::fromUtf8(name)));
        if (seen[k])
            fail(resource, number, QStringLiteral("%1 given twice").arg(QString::fromUtf8(name)));
        seen[k] = true;
        info.*keys[k].field = value;
    }
    // Only the first missing key in table order is reported, and without a line number.
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!seen[k])
            throw EStartupError(QStringLiteral("%1: %2 is missing")
                                    .arg(resource, QString::fromLatin1(keys[k].name))
                                    .toStdString());
    }
    return info;
}

std::optional<TVersionInfo> programVersionInfo()
{
    const QString resource = QStringLiteral(":/VERSIONINFO");
    QFile file(resource);
    // A missing resource gives nothing, while one that exists but cannot be opened throws.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw EStartupError(QStringLiteral("cannot read %1").arg(resource).toStdString());
    return parseVersionInfo(file.readAll(), resource);
}

} // namespace vcl
