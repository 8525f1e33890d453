#pragma once

// The resources a program carries in its own file: its form layouts (forms/<NAME>) and its
// VERSIONINFO. Each port keeps them its platform's way.

#include "Types.h"

#include <optional>

namespace vcl {

// The bytes of the program's resource `name`, or nothing when it has none of that name.
std::optional<String> programResource(const String& name);

} // namespace vcl
