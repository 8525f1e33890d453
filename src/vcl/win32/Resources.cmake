# How a program on the forms layer carries its resources on Windows: as Win32 resources in the
# .exe, compiled by windres from a resource script that the build writes. The functions have
# the names and arguments of the Qt port's (src/vcl/qt/CMakeLists.txt):
#
#   vcl_add_form_resources(target file...)  each form file as RCDATA, named after the file:
#                                           src/app/TFORM1 becomes TFORM1 RCDATA "…/TFORM1"
#   vcl_add_version_info(target file)       a VERSIONINFO block (resource 1, VS_VERSION_INFO)
#                                           made from the Key=Value file the Qt port embeds as
#                                           it is (src/app/VERSIONINFO.in, see VersionInfo.h)
#   vcl_add_icon(target svg)                the icon group named after the file (MAINICON.svg
#                                           gives MAINICON): 16, 32 and 48 px images, 32 bits
#                                           with alpha, rendered from the SVG when building
#   vcl_add_font_resources(target file...)  each font file as RCDATA named FONT_ and its name
#                                           without the extension, in capitals, with - as _:
#                                           ComicRelief-Bold.ttf becomes FONT_COMICRELIEF_BOLD;
#                                           the Win32 port offers every FONT_ resource to the
#                                           program alone (AddFontMemResourceEx), to stand in
#                                           for a face that is missing
#
# Relative paths are taken from the current source directory. Every call for a target writes
# into one script, <binary dir>/<target>_resources/<target>.rc, which is compiled in an object
# library of its own (<target>_vcl_resources) made in the current directory; so call the
# functions for one target from one directory. The script is written when that directory's
# CMakeLists.txt has been read, and only when its text changes.
#
# An executable or a shared library gets the compiled resources itself. A static library
# cannot carry them (the linker takes nothing from an archive that no code refers to), so
# they go to whatever links it: the program that links vokrinta_app gets the forms, icon
# and VERSIONINFO given for vokrinta_app. A target should link one set of resources only.
#
# Encoding: the script is UTF-8 and says so (#pragma code_page(65001)), so windres turns the
# StringFileInfo strings, written as narrow "..." strings, into UTF-16 as Windows wants them.
# Without the pragma windres reads the bytes as Windows-1252; wide L"..." strings are no way
# out either, since windres takes each byte of one for a character of its own. The string
# table is Russian (0x0419), the language of the program's interface, in Unicode (1200).
#
# src/vcl/win32/Port.cmake includes this file from the top-level CMakeLists.txt; it switches on
# the RC language, which must be done in the top directory. The icon needs rsvg-convert
# (Debian package librsvg2-bin) and icotool (icoutils).

include_guard(GLOBAL)

include(${PROJECT_SOURCE_DIR}/cmake/VokrintaTools.cmake)

if(NOT WIN32)
    message(FATAL_ERROR "src/vcl/win32/Resources.cmake is for builds for Windows")
endif()
enable_language(RC)
if(NOT CMAKE_RC_COMPILER)
    message(FATAL_ERROR "No resource compiler: set CMAKE_RC_COMPILER (mingw-w64's windres)")
endif()

# CompanyName and LegalCopyright of the version block. The VERSIONINFO file has no keys for
# them; unless these are set before vcl_add_version_info is called, they come from the line
# "Copyright (c) YEAR HOLDER" of the project's LICENSE: CompanyName is HOLDER, LegalCopyright
# "Copyright © YEAR HOLDER".
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" _vcl_win32_copyright
    REGEX "^Copyright \\([cC]\\) [0-9]" LIMIT_COUNT 1)
if(_vcl_win32_copyright MATCHES "^Copyright \\([cC]\\) ([0-9][-0-9, ]*[0-9]) (.+)$")
    if(NOT DEFINED VCL_WIN32_COMPANY_NAME)
        set(VCL_WIN32_COMPANY_NAME "${CMAKE_MATCH_2}")
    endif()
    if(NOT DEFINED VCL_WIN32_LEGAL_COPYRIGHT)
        set(VCL_WIN32_LEGAL_COPYRIGHT "Copyright © ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endif()
endif()
unset(_vcl_win32_copyright)

# The string table's language and code page, in hexadecimal: Russian, Unicode (1200).
set(_VCL_WIN32_LANGUAGE 0419)
set(_VCL_WIN32_CODEPAGE 04B0)
# The icon's sizes in pixels.
set(_VCL_WIN32_ICON_SIZES 16 32 48)

# _vcl_win32_rc_string(out text): TEXT as a resource script string, quotes included. windres
# takes \ as an escape and "" as a quote inside a string.
function(_vcl_win32_rc_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\"\"" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# _vcl_win32_resource_name(out file name): NAME, that of a resource named after FILE, in
# capitals as the resource compiler stores names. It must look like a C name: a leading digit
# would make it a number, and the script goes through the C preprocessor.
function(_vcl_win32_resource_name out file name)
    if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "${file}: a resource is named after its file, and '${name}' "
            "is not a name a resource script takes (letters, digits and _, no leading digit)")
    endif()
    string(TOUPPER "${name}" name)
    set(${out} "${name}" PARENT_SCOPE)
endfunction()

# _vcl_win32_absolute(out file): FILE from the current source directory.
function(_vcl_win32_absolute out file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(${out} "${file}" PARENT_SCOPE)
endfunction()

# _vcl_win32_add(target type name text files...): adds TEXT (lines of the script) to TARGET's
# resource script, for a resource NAME of TYPE; FILES are what the script reads, so that the
# script is compiled again when one of them changes. Makes the script on first use.
function(_vcl_win32_add target type name text)
    if(NOT TARGET ${target})
        message(FATAL_ERROR "vcl resources: no target '${target}'")
    endif()
    get_target_property(kind ${target} TYPE)
    set(objects ${target}_vcl_resources)
    if(NOT TARGET ${objects})
        set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
        set(script "${dir}/${target}.rc")
        add_library(${objects} OBJECT "${script}")
        set_target_properties(${objects} PROPERTIES
            VCL_WIN32_TARGET ${target} VCL_WIN32_SCRIPT "${script}"
            VCL_WIN32_TEXT "" VCL_WIN32_NAMES "")
        if(kind STREQUAL "EXECUTABLE" OR kind STREQUAL "SHARED_LIBRARY"
                OR kind STREQUAL "MODULE_LIBRARY")
            target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
        elseif(kind STREQUAL "STATIC_LIBRARY" OR kind STREQUAL "INTERFACE_LIBRARY")
            target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${objects}>)
        else()
            message(FATAL_ERROR "vcl resources: '${target}' is a ${kind}, which cannot carry "
                "resources; give them to an executable, or to a static library it links")
        endif()
        # The script is written once this directory is read, with everything given for it.
        cmake_language(EVAL CODE
            "cmake_language(DEFER CALL _vcl_win32_write_script [[${objects}]])")
    endif()
    get_target_property(dir ${objects} BINARY_DIR)
    if(NOT dir STREQUAL CMAKE_CURRENT_BINARY_DIR)
        message(FATAL_ERROR "vcl resources for '${target}' are given in ${dir} already; "
            "give all of them in one directory")
    endif()

    get_target_property(names ${objects} VCL_WIN32_NAMES)
    if("${type}:${name}" IN_LIST names)
        message(FATAL_ERROR "vcl resources: '${target}' has a ${type} resource ${name} already")
    endif()
    set_property(TARGET ${objects} APPEND PROPERTY VCL_WIN32_NAMES "${type}:${name}")

    # The text is a string, not a list: it may hold semicolons.
    get_target_property(all ${objects} VCL_WIN32_TEXT)
    if(all STREQUAL "")
        set(all "${text}")
    else()
        set(all "${all}\n${text}")
    endif()
    set_property(TARGET ${objects} PROPERTY VCL_WIN32_TEXT "${all}")

    get_target_property(script ${objects} VCL_WIN32_SCRIPT)
    set_property(SOURCE "${script}" TARGET_DIRECTORY ${objects} APPEND PROPERTY
        OBJECT_DEPENDS ${ARGN})
endfunction()

# Writes the resource script of the object library OBJECTS, only if its text changed.
function(_vcl_win32_write_script objects)
    get_target_property(target ${objects} VCL_WIN32_TARGET)
    get_target_property(script ${objects} VCL_WIN32_SCRIPT)
    get_target_property(text ${objects} VCL_WIN32_TEXT)
    string(CONCAT text
        "// The Win32 resources of ${target}, written by src/vcl/win32/Resources.cmake.\n"
        "// UTF-8: windres turns the strings into UTF-16 from this code page.\n"
        "#pragma code_page(65001)\n"
        "\n"
        "LANGUAGE 0, 0 // LANG_NEUTRAL, SUBLANG_NEUTRAL\n"
        "\n"
        "${text}\n")
    set(old "")
    if(EXISTS "${script}")
        file(READ "${script}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${script}" "${text}")
    endif()
endfunction()

function(vcl_add_form_resources target)
    foreach(file IN LISTS ARGN)
        _vcl_win32_absolute(file "${file}")
        get_filename_component(name "${file}" NAME)
        _vcl_win32_resource_name(name "${file}" "${name}")
        _vcl_win32_rc_string(path "${file}")
        _vcl_win32_add(${target} RCDATA ${name} "${name} RCDATA ${path}" "${file}")
    endforeach()
endfunction()

function(vcl_add_font_resources target)
    foreach(file IN LISTS ARGN)
        _vcl_win32_absolute(file "${file}")
        get_filename_component(stem "${file}" NAME_WLE)
        string(REPLACE "-" "_" stem "${stem}")
        _vcl_win32_resource_name(name "${file}" "FONT_${stem}")
        _vcl_win32_rc_string(path "${file}")
        _vcl_win32_add(${target} RCDATA ${name} "${name} RCDATA ${path}" "${file}")
    endforeach()
endfunction()

function(vcl_add_icon target svg)
    _vcl_win32_absolute(svg "${svg}")
    get_filename_component(name "${svg}" NAME_WLE)
    _vcl_win32_resource_name(name "${svg}" "${name}")

    vokrinta_find_tool(VOKRINTA_RSVG_CONVERT rsvg-convert librsvg2-bin "renders the icon ${svg}")
    vokrinta_find_tool(VOKRINTA_ICOTOOL icotool icoutils "makes the icon ${name}.ico")

    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
    file(MAKE_DIRECTORY "${dir}")
    set(ico "${dir}/${name}.ico")
    set(render "")
    set(pngs "")
    foreach(size IN LISTS _VCL_WIN32_ICON_SIZES)
        set(png "${dir}/${name}-${size}.png")
        list(APPEND render COMMAND "${VOKRINTA_RSVG_CONVERT}" --width=${size} --height=${size}
            --format=png --output "${png}" "${svg}")
        list(APPEND pngs "${png}")
    endforeach()
    list(JOIN _VCL_WIN32_ICON_SIZES ", " sizes)
    # --bit-depth=32 keeps every image 32 bits with alpha; icotool would otherwise pick a
    # palette for an image of few colours.
    add_custom_command(OUTPUT "${ico}"
        ${render}
        COMMAND "${VOKRINTA_ICOTOOL}" --create --icon --bit-depth=32 --output "${ico}" ${pngs}
        BYPRODUCTS ${pngs}
        DEPENDS "${svg}"
        COMMENT "Making ${name}.ico (${sizes} px) from ${svg}"
        VERBATIM)

    _vcl_win32_rc_string(path "${ico}")
    _vcl_win32_add(${target} ICON ${name} "${name} ICON ${path}" "${ico}")
endfunction()

# Reads FILE as the forms layer reads VERSIONINFO (VersionInfo.h): one Key=Value a line, blank
# lines and lines starting with '#' left out, every key present once and no other. Sets
# <prefix>_<Key> in the caller.
function(_vcl_win32_read_version_info file prefix)
    set(keys ProductName InternalName ProductVersion FileDescription AppId)
    file(READ "${file}" text)
    # A line may hold what a CMake list takes apart: keep ; [ ] out of the way meanwhile.
    string(ASCII 1 semicolon)
    string(ASCII 2 open)
    string(ASCII 3 close)
    string(REPLACE ";" "${semicolon}" text "${text}")
    string(REPLACE "[" "${open}" text "${text}")
    string(REPLACE "]" "${close}" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    list(LENGTH lines count)
    set(seen "")
    set(number 0)
    while(number LESS count)
        list(GET lines ${number} line)
        math(EXPR number "${number} + 1")
        string(REGEX REPLACE "\r$" "" line "${line}")
        if(line MATCHES "^[ \t]*$" OR line MATCHES "^#")
            continue()
        endif()
        if(NOT line MATCHES "^([^=]+)=(.*)$")
            message(FATAL_ERROR "${file} line ${number}: expected Key=Value")
        endif()
        set(key "${CMAKE_MATCH_1}")
        set(value "${CMAKE_MATCH_2}")
        if(value STREQUAL "")
            message(FATAL_ERROR "${file} line ${number}: ${key} has no value")
        endif()
        if(NOT key IN_LIST keys)
            message(FATAL_ERROR "${file} line ${number}: unknown key '${key}'")
        endif()
        if(key IN_LIST seen)
            message(FATAL_ERROR "${file} line ${number}: ${key} given twice")
        endif()
        list(APPEND seen ${key})
        string(REPLACE "${semicolon}" ";" value "${value}")
        string(REPLACE "${open}" "[" value "${value}")
        string(REPLACE "${close}" "]" value "${value}")
        set(${prefix}_${key} "${value}" PARENT_SCOPE)
    endwhile()
    foreach(key IN LISTS keys)
        if(NOT key IN_LIST seen)
            message(FATAL_ERROR "${file}: ${key} is missing")
        endif()
    endforeach()
endfunction()

function(vcl_add_version_info target file)
    _vcl_win32_absolute(file "${file}")
    # The file is read now, so a change to it must configure the build again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    _vcl_win32_read_version_info("${file}" info)

    # FILEVERSION and PRODUCTVERSION: the leading numbers of ProductVersion, four of them.
    if(NOT info_ProductVersion MATCHES "^[0-9]+(\\.[0-9]+)*")
        message(FATAL_ERROR "${file}: ProductVersion '${info_ProductVersion}' does not start "
            "with a version number, which FILEVERSION needs")
    endif()
    string(REPLACE "." ";" numbers "${CMAKE_MATCH_0}")
    list(LENGTH numbers count)
    if(count GREATER 4)
        list(SUBLIST numbers 0 4 numbers)
    endif()
    while(count LESS 4)
        list(APPEND numbers 0)
        math(EXPR count "${count} + 1")
    endwhile()
    set(version "")
    foreach(number IN LISTS numbers)
        math(EXPR number "${number}")   # drops leading zeros
        if(number GREATER 65535)
            message(FATAL_ERROR "${file}: '${info_ProductVersion}' has a number over 65535")
        endif()
        list(APPEND version ${number})
    endforeach()
    list(JOIN version "," version)

    # The values may hold semicolons, so they are never put in a CMake list.
    set(values "")
    foreach(key CompanyName FileDescription FileVersion InternalName OriginalFilename
            ProductName ProductVersion LegalCopyright AppId)
        if(key STREQUAL "CompanyName")
            set(value "${VCL_WIN32_COMPANY_NAME}")
        elseif(key STREQUAL "LegalCopyright")
            set(value "${VCL_WIN32_LEGAL_COPYRIGHT}")
        elseif(key STREQUAL "FileVersion")
            set(value "${info_ProductVersion}")
        elseif(key STREQUAL "OriginalFilename")
            set(value "${info_InternalName}.exe")
        else()
            set(value "${info_${key}}")
        endif()
        if(value STREQUAL "")
            message(FATAL_ERROR "vcl_add_version_info: no ${key} for the version block; "
                "set VCL_WIN32_COMPANY_NAME and VCL_WIN32_LEGAL_COPYRIGHT")
        endif()
        _vcl_win32_rc_string(value "${value}")
        string(APPEND values "            VALUE \"${key}\", ${value}\n")
    endforeach()

    string(CONCAT text
        "// VS_VERSION_INFO, from ${file}\n"
        "1 VERSIONINFO\n"
        "FILEVERSION ${version}\n"
        "PRODUCTVERSION ${version}\n"
        "FILEFLAGSMASK 0x3F // VS_FFI_FILEFLAGSMASK\n"
        "FILEFLAGS 0x0\n"
        "FILEOS 0x40004 // VOS_NT_WINDOWS32\n"
        "FILETYPE 0x1 // VFT_APP\n"
        "FILESUBTYPE 0x0\n"
        "BEGIN\n"
        "    BLOCK \"StringFileInfo\"\n"
        "    BEGIN\n"
        "        BLOCK \"${_VCL_WIN32_LANGUAGE}${_VCL_WIN32_CODEPAGE}\"\n"
        "        BEGIN\n"
        "${values}"
        "        END\n"
        "    END\n"
        "    BLOCK \"VarFileInfo\"\n"
        "    BEGIN\n"
        "        VALUE \"Translation\", 0x${_VCL_WIN32_LANGUAGE}, 0x${_VCL_WIN32_CODEPAGE}\n"
        "    END\n"
        "END\n")
    _vcl_win32_add(${target} VERSIONINFO 1 "${text}")
endfunction()
