# The sanitizer and fuzzing builds. Include from the top CMakeLists.txt before the first
# add_subdirectory(), so that the flags reach every target.
#
#   VOKRINTA_SANITIZE  everything built with AddressSanitizer (LeakSanitizer with it) and
#                      UndefinedBehaviorSanitizer; a report ends the program with an error.
#                      scripts/test runs the whole suite so, in a build directory of its own.
#   VOKRINTA_FUZZ      a build for fuzzing (Clang only): sanitized as VOKRINTA_SANITIZE does,
#                      with libFuzzer's coverage instrumentation in every target, so that the
#                      fuzzers of tests/fuzz are steered by the code they reach in the
#                      libraries too. scripts/fuzz makes one with clang. Any other Clang build
#                      with libFuzzer at hand still makes the parse stage's fuzzer, from its
#                      own instrumented copy of the parser (tests/fuzz/CMakeLists.txt).

include_guard(GLOBAL)

option(VOKRINTA_SANITIZE "Build with AddressSanitizer, LeakSanitizer and UBSan" OFF)
option(VOKRINTA_FUZZ "A build for fuzzing (needs Clang; sanitizes the whole build)" OFF)

if(VOKRINTA_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VOKRINTA_FUZZ needs Clang with libFuzzer (Debian: clang, "
        "libclang-rt-14-dev); configure with CXX=clang++ or -DVOKRINTA_FUZZ=OFF")
endif()

if(VOKRINTA_SANITIZE OR VOKRINTA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
        message(FATAL_ERROR "VOKRINTA_SANITIZE needs GCC or Clang")
    endif()
    # Frame pointers for the reports' stacks; any undefined behaviour stops the program
    # instead of printing and going on, so that a test fails on it.
    set(VOKRINTA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    # ASan checks the string and memory functions itself, more closely than libc's checked
    # ones, which it does not see into.
    add_compile_options(${VOKRINTA_SANITIZER_FLAGS} -U_FORTIFY_SOURCE)
    add_link_options(-fsanitize=address,undefined)
endif()

if(VOKRINTA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
