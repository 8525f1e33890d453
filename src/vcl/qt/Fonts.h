#pragma once

namespace vcl::qt {

// Makes the fonts compiled into the program (every file under the resource folder :/fonts/)
// available to Qt, and the faces the layouts name to their stand-ins. Call once, after the QGuiApplication exists and before any widget is made.
// Throws std::runtime_error, naming the file, if a font cannot be registered.
void registerEmbeddedFonts();

} // namespace vcl::qt
