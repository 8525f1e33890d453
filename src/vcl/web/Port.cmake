# What the web port needs before any target is made; the top-level CMakeLists.txt includes it.
# The build is Emscripten's (emcmake cmake ...), for the browser: WebAssembly with the port's
# script in front of it, and a static site around it (CMakeLists.txt).
if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "VCL_PORT web: configure with Emscripten (emcmake cmake ...)")
endif()

# The modal showing suspends the program's stack (Asyncify), which needs exceptions made the
# JavaScript way; every object is built so, or a throw would end the program.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The Release build is made for size, as the site is fetched on every visit: -Os, and link-time
# optimization across the program and the system libraries (Emscripten carries their LTO
# builds). The wasm is 10% smaller than -O3's, with the same start-up and per-move times
# (bench/run --web). Both go to the link too, where emcc optimizes the whole.
add_compile_options($<$<CONFIG:Release>:-Os> $<$<CONFIG:Release>:-flto>)
add_link_options($<$<CONFIG:Release>:-Os> $<$<CONFIG:Release>:-flto>)
# Memory grows as a program needs it (a test's large inputs, say), as on the desktop.
add_link_options("SHELL:-s ALLOW_MEMORY_GROWTH=1")

# Debian's node does not look in /usr/share/nodejs, where Debian puts the JavaScript modules
# that emcc's optimizer takes (acorn, ...); the link is run with it set.
if(NOT DEFINED ENV{NODE_PATH} AND EXISTS /usr/share/nodejs)
    list(APPEND VOKRINTA_TOOL_ENV NODE_PATH=/usr/share/nodejs)
endif()

# Node runs the tests that need no page; Node 20's fetch() cannot read the .wasm from a file
# path, which 3.1.6's loader then tries, so it is switched off.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 _vcl_web_node)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${_vcl_web_node} --no-experimental-fetch)
endif()
