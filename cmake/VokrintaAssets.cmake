# Builds the binary assets that are compiled into the program and puts them
# into the static library `vokrinta_assets`, as Qt resources:
#
#   :/fonts/ComicRelief-Regular.ttf   Comic Relief (OFL-1.1), latin + cyrillic
#   :/fonts/ComicRelief-Bold.ttf      the same, bold
#   :/licenses/ComicRelief-OFL.txt    the font's licence, shipped with it
#   :/icons/MAINICON.png              application icon, 48x48 RGBA
#
# The font comes from the npm package pinned in fonts/package-lock.json. The
# package splits the face into per-script WOFF2 subsets; they are merged back
# into one TrueType file per style so that Cyrillic text and its digits and
# punctuation are drawn by one and the same face. The icon is rendered from
# src/app/MAINICON.svg.
#
# Include after find_package(Qt6 ... Core Gui) and qt_standard_project_setup().
# Everything is generated in the build tree; the source tree stays untouched.

include_guard(GLOBAL)

get_filename_component(_va_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(_va_out "${CMAKE_CURRENT_BINARY_DIR}/vokrinta_assets")

# --- tools -------------------------------------------------------------------

find_program(VOKRINTA_NPM npm)
if(NOT VOKRINTA_NPM)
    message(FATAL_ERROR
        "npm not found; it fetches the fonts. Install the Debian package 'npm' "
        "or set VOKRINTA_NPM.")
endif()

find_program(VOKRINTA_RSVG_CONVERT rsvg-convert)
if(NOT VOKRINTA_RSVG_CONVERT)
    message(FATAL_ERROR
        "rsvg-convert not found; it renders the application icon. Install the "
        "Debian package 'librsvg2-bin' or set VOKRINTA_RSVG_CONVERT.")
endif()

# The font merge needs a Python with fontTools (and brotli, for WOFF2). A
# python3 earlier in PATH (a virtualenv, pyenv) may lack them while the
# system one has them, so try each candidate until one can import both.
if(NOT VOKRINTA_FONTTOOLS_PYTHON)
    set(_va_candidates "")
    find_program(_va_python_in_path NAMES python3 python NO_CACHE)
    if(_va_python_in_path)
        list(APPEND _va_candidates "${_va_python_in_path}")
    endif()
    list(APPEND _va_candidates /usr/bin/python3 /usr/local/bin/python3)
    foreach(_va_python IN LISTS _va_candidates)
        if(EXISTS "${_va_python}")
            execute_process(
                COMMAND "${_va_python}" -c "import fontTools.merge, brotli"
                RESULT_VARIABLE _va_rc OUTPUT_QUIET ERROR_QUIET)
            if(_va_rc EQUAL 0)
                set(VOKRINTA_FONTTOOLS_PYTHON "${_va_python}" CACHE FILEPATH
                    "Python interpreter that has fontTools and brotli")
                break()
            endif()
        endif()
    endforeach()
    if(NOT VOKRINTA_FONTTOOLS_PYTHON)
        message(FATAL_ERROR
            "No Python 3 with fontTools and brotli found (tried: ${_va_candidates}); "
            "they merge the font subsets. Install the Debian package "
            "'python3-fonttools' or set VOKRINTA_FONTTOOLS_PYTHON.")
    endif()
endif()

# --- fonts -------------------------------------------------------------------

set(_va_npm_dir "${_va_out}/npm")
set(_va_npm_stamp "${_va_npm_dir}/npm-ci.stamp")
set(_va_package_dir "${_va_npm_dir}/node_modules/@fontsource/comic-relief")
file(MAKE_DIRECTORY "${_va_npm_dir}" "${_va_out}/fonts" "${_va_out}/icons" "${_va_out}/licenses")

# Empty: the face keeps its own line ascent and descent. "ASCENT;DESCENT" in
# font units (2048 per em) replaces them, which moves the baseline and the
# line height of every text drawn in the face.
set(VOKRINTA_FONT_LINE_METRICS "" CACHE STRING
    "Line ascent;descent (font units) for the embedded Comic Relief; empty keeps the font's own")
set(_va_line_metrics_args "")
if(VOKRINTA_FONT_LINE_METRICS)
    list(LENGTH VOKRINTA_FONT_LINE_METRICS _va_n)
    if(NOT _va_n EQUAL 2)
        message(FATAL_ERROR "VOKRINTA_FONT_LINE_METRICS must be ASCENT;DESCENT, got '${VOKRINTA_FONT_LINE_METRICS}'")
    endif()
    set(_va_line_metrics_args --line-metrics ${VOKRINTA_FONT_LINE_METRICS})
endif()

set(_va_subsets latin cyrillic)
set(_va_styles "400:Regular" "700:Bold")

set(_va_woff2_files "")
foreach(_va_style IN LISTS _va_styles)
    string(REPLACE ":" ";" _va_style "${_va_style}")
    list(GET _va_style 0 _va_weight)
    foreach(_va_subset IN LISTS _va_subsets)
        list(APPEND _va_woff2_files
            "${_va_package_dir}/files/comic-relief-${_va_subset}-${_va_weight}-normal.woff2")
    endforeach()
endforeach()

add_custom_command(
    OUTPUT "${_va_npm_stamp}"
    BYPRODUCTS ${_va_woff2_files} "${_va_package_dir}/LICENSE"
    COMMAND "${CMAKE_COMMAND}" -E copy
            "${_va_source_dir}/fonts/package.json"
            "${_va_source_dir}/fonts/package-lock.json"
            "${_va_npm_dir}"
    COMMAND "${VOKRINTA_NPM}" ci --ignore-scripts --no-audit --no-fund --loglevel=error
    COMMAND "${CMAKE_COMMAND}" -E touch "${_va_npm_stamp}"
    WORKING_DIRECTORY "${_va_npm_dir}"
    DEPENDS "${_va_source_dir}/fonts/package.json" "${_va_source_dir}/fonts/package-lock.json"
    COMMENT "Fetching the Comic Relief font package (npm ci)"
    VERBATIM)

set(_va_font_files "")
foreach(_va_style IN LISTS _va_styles)
    string(REPLACE ":" ";" _va_style "${_va_style}")
    list(GET _va_style 0 _va_weight)
    list(GET _va_style 1 _va_style_name)
    set(_va_inputs "")
    foreach(_va_subset IN LISTS _va_subsets)
        list(APPEND _va_inputs
            "${_va_package_dir}/files/comic-relief-${_va_subset}-${_va_weight}-normal.woff2")
    endforeach()
    set(_va_font "${_va_out}/fonts/ComicRelief-${_va_style_name}.ttf")
    add_custom_command(
        OUTPUT "${_va_font}"
        COMMAND "${VOKRINTA_FONTTOOLS_PYTHON}" "${_va_source_dir}/fonts/merge_subsets.py"
                ${_va_line_metrics_args} "${_va_font}" ${_va_inputs}
        DEPENDS "${_va_npm_stamp}" "${_va_source_dir}/fonts/merge_subsets.py"
        COMMENT "Merging Comic Relief ${_va_style_name} (${_va_subsets})"
        VERBATIM)
    list(APPEND _va_font_files "${_va_font}")
endforeach()

set(_va_font_license "${_va_out}/licenses/ComicRelief-OFL.txt")
add_custom_command(
    OUTPUT "${_va_font_license}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_va_package_dir}/LICENSE" "${_va_font_license}"
    DEPENDS "${_va_npm_stamp}"
    VERBATIM)

# --- icon --------------------------------------------------------------------

set(_va_icon "${_va_out}/icons/MAINICON.png")
add_custom_command(
    OUTPUT "${_va_icon}"
    COMMAND "${VOKRINTA_RSVG_CONVERT}" --width=48 --height=48 --format=png
            --output "${_va_icon}" "${_va_source_dir}/src/app/MAINICON.svg"
    DEPENDS "${_va_source_dir}/src/app/MAINICON.svg"
    COMMENT "Rendering MAINICON.png"
    VERBATIM)

# --- library -----------------------------------------------------------------

# The resources go into an object library that Qt links straight into every
# consumer, so the linker cannot drop their registration. The static library
# itself only needs a source file of its own so that it never ends up empty.
set(_va_anchor "${_va_out}/vokrinta_assets.cpp")
file(CONFIGURE OUTPUT "${_va_anchor}" CONTENT
    "// Generated by cmake/VokrintaAssets.cmake. The assets are Qt resources, see qrc_vokrinta_assets.cpp.\n")

add_library(vokrinta_assets STATIC "${_va_anchor}")
qt_add_resources(vokrinta_assets vokrinta_assets
    PREFIX "/"
    BASE "${_va_out}"
    FILES ${_va_font_files} "${_va_font_license}" "${_va_icon}")
