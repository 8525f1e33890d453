#pragma once

#include <QStringList>

namespace vcl {

// Makes the fonts compiled into the program (every file under the resource
// folder :/fonts/) available to Qt, then maps the font families the forms name
// onto the ones that are actually there:
//   "Comic Sans MS" -> "Comic Relief"   (metric-compatible, embedded)
//   "MS Sans Serif" -> "Liberation Sans"
// Call once, after the QGuiApplication exists and before any widget is made.
// Throws std::runtime_error, naming the file, if a font cannot be registered.
void registerEmbeddedFonts();

// The families to ask Qt for when a form names FAMILY: its stand-in above when the system
// has no such family, else FAMILY itself. Named directly, the stand-in is found at once;
// through the substitution, Qt first looks for the missing family, sorting every font on the
// system by how near it comes, for each script, before it tries the stand-in.
QStringList fontFamilies(const QString& family);

} // namespace vcl
