# What makes two builds of the same source give the same bytes, whatever folder they are made
# in and whenever they are made (https://reproducible-builds.org/specs/source-date-epoch/):
#
#   VOKRINTA_SOURCE_DATE_EPOCH  the time every artefact carries: SOURCE_DATE_EPOCH from the
#                               environment, otherwise the time of the source's last commit,
#                               otherwise (a source tree outside git) 2026-01-01 00:00 UTC.
#                               It is read when the build is configured.
#   VOKRINTA_TOOL_ENV           the environment the build's linkers and custom commands run
#                               in (NAME=VALUE, a list): SOURCE_DATE_EPOCH, which mingw-w64's
#                               linker writes into the .exe's header and Qt's rcc gives every
#                               file it compiles in. A port may add to it before
#                               vokrinta_apply_tool_env().
#
# The source and build folders are mapped out of every object (-ffile-prefix-map: debug
# information, __FILE__), to "." and "build". CPack takes the time from the project config
# file written here (packaging/CMakeLists.txt names it).

include_guard(GLOBAL)

set(_vr_fallback 1767225600) # 2026-01-01 00:00:00 UTC
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(_vr_epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(NOT _vr_epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${_vr_epoch}': it must be a number of "
            "seconds since 1970-01-01 00:00 UTC")
    endif()
else()
    set(_vr_epoch ${_vr_fallback})
    find_package(Git QUIET)
    if(GIT_FOUND)
        # Only the source's own repository counts, not one that a copy of it lies in.
        execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
            WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
            OUTPUT_VARIABLE _vr_top OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE _vr_status ERROR_QUIET)
        if(_vr_status EQUAL 0)
            file(REAL_PATH "${_vr_top}" _vr_top)
            file(REAL_PATH "${PROJECT_SOURCE_DIR}" _vr_source)
        endif()
        if(_vr_status EQUAL 0 AND _vr_top STREQUAL _vr_source)
            execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                OUTPUT_VARIABLE _vr_commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE _vr_status ERROR_QUIET)
            if(_vr_status EQUAL 0 AND _vr_commit MATCHES "^[0-9]+$")
                set(_vr_epoch ${_vr_commit})
            endif()
        endif()
    endif()
endif()
set(VOKRINTA_SOURCE_DATE_EPOCH ${_vr_epoch})
# For what runs while the build is configured, CMake's own string(TIMESTAMP) included.
set(ENV{SOURCE_DATE_EPOCH} ${VOKRINTA_SOURCE_DATE_EPOCH})

set(VOKRINTA_TOOL_ENV SOURCE_DATE_EPOCH=${VOKRINTA_SOURCE_DATE_EPOCH})

# vokrinta_apply_tool_env(): the linkers and the custom commands (rcc's among them) run in
# VOKRINTA_TOOL_ENV; called once the port has added what it needs. CMake has no launcher of
# custom commands but the generators' own, which the build so takes over.
macro(vokrinta_apply_tool_env)
    # A launcher given to the build (-DCMAKE_CXX_LINKER_LAUNCHER=...) runs inside this one.
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env ${VOKRINTA_TOOL_ENV}
        ${CMAKE_CXX_LINKER_LAUNCHER})
    list(JOIN VOKRINTA_TOOL_ENV " " _vr_env)
    set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "\"${CMAKE_COMMAND}\" -E env ${_vr_env}")
endmacro()

# GCC takes the last map that matches a path, Clang the longest: the build folder's comes
# second, for a build folder inside the source.
if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
        "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake" CONTENT [=[
# Written by cmake/VokrintaReproducible.cmake: the time the package's files and archives
# carry, unless the environment gives one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} @VOKRINTA_SOURCE_DATE_EPOCH@)
endif()
]=] @ONLY)
