#pragma once

namespace vcl {

// Makes the fonts compiled into the program (every file under the resource
// folder :/fonts/) available to Qt, then maps the font families the forms name
// onto the ones that are actually there:
//   "Comic Sans MS" -> "Comic Relief"   (metric-compatible, embedded)
//   "MS Sans Serif" -> "Liberation Sans"
// Call once, after the QGuiApplication exists and before any widget is made.
// Throws std::runtime_error, naming the file, if a font cannot be registered.
void registerEmbeddedFonts();

} // namespace vcl
