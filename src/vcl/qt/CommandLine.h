#pragma once

// The command line. Qt's own options (-platform NAME, -display DISPLAY, -style STYLE and the
// rest) belong to the window system and are Qt's to read; of everything else the program
// knows only --help and --version.

#include "VersionInfo.h"

#include <QStringList>

namespace vcl {

// Before Qt starts, so that it works with no display: answers --help or --version on
// standard output and ends the process with status 0. Returns if neither was asked for.
void answerHelpOrVersion(int argc, char** argv, const TVersionInfo& info);

// Once Qt has taken its own options out of `arguments` (the program's name first): throws
// EStartupError for whatever is left.
void refuseOtherArguments(const QStringList& arguments);

} // namespace vcl
