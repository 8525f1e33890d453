#pragma once

// The program's resources on the web port: the build compiles each file into the program as
// bytes (CMakeLists.txt), which register themselves under their names at start-up.

#include <cstddef>

namespace vcl::web {

bool registerResource(const char* name, const unsigned char* bytes, std::size_t size);

} // namespace vcl::web
