# The web build's assets, which the site carries beside the program (site/, see
# src/vcl/web/CMakeLists.txt) rather than inside it:
#
#   site/fonts/ComicRelief-Regular.woff2    Comic Relief (OFL-1.1), Latin and Cyrillic
#   site/fonts/VokrintaSans-Regular.woff2   Liberation Sans (OFL-1.1, from fonts-liberation2),
#                                           the stand-in for "MS Sans Serif", renamed in the
#                                           subset as its licence asks of a modified version
#   site/fonts.css                          their @font-face rules
#   site/licenses/                          the fonts' licences
#   site/vokrinta.png                       the light-bulb icon, 48x48, for the page and its
#                                           taskbar button
#   site/icons/vokrinta-{192,512}.png       the same at the sizes that installing the site
#                                           asks for (its manifest)
#
# The fonts are subset to the characters the forms can show (fonts/webfont.py, with Debian's
# python3-fonttools and python3-brotli). `vokrinta_assets` is an empty library, as the program
# links one on every port; the target `vokrinta_site_assets` makes the files.

include_guard(GLOBAL)

get_filename_component(_va_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(_va_site "${CMAKE_BINARY_DIR}/site")

include(${CMAKE_CURRENT_LIST_DIR}/VokrintaTools.cmake)
vokrinta_find_tool(VOKRINTA_RSVG_CONVERT rsvg-convert librsvg2-bin "renders the application icon")
# Debian's own python3, which has fontTools (not one of a virtual environment that may not).
find_program(VOKRINTA_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(VOKRINTA_FONT_PYTHON)
    execute_process(COMMAND ${VOKRINTA_FONT_PYTHON} -c "import fontTools.subset, brotli"
        RESULT_VARIABLE _va_fonttools OUTPUT_QUIET ERROR_QUIET)
endif()
if(NOT VOKRINTA_FONT_PYTHON OR NOT _va_fonttools EQUAL 0)
    message(FATAL_ERROR "/usr/bin/python3 with fontTools and brotli not found; it makes the web "
        "fonts. Install the Debian packages 'python3-fonttools' and 'python3-brotli' or set "
        "VOKRINTA_FONT_PYTHON.")
endif()
set(VOKRINTA_LIBERATION_SANS /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
    CACHE FILEPATH "Liberation Sans Regular, from which the web build's sans-serif face is made")
if(NOT EXISTS "${VOKRINTA_LIBERATION_SANS}")
    message(FATAL_ERROR "${VOKRINTA_LIBERATION_SANS} not found; it is the web build's "
        "sans-serif face. Install the Debian package 'fonts-liberation2' or set "
        "VOKRINTA_LIBERATION_SANS.")
endif()

set(_va_webfont "${_va_source_dir}/fonts/webfont.py")
set(_va_outputs "")
function(_va_webfont source output)
    add_custom_command(
        OUTPUT "${_va_site}/fonts/${output}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${_va_site}/fonts"
        COMMAND "${VOKRINTA_FONT_PYTHON}" "${_va_webfont}" "${source}"
                "${_va_site}/fonts/${output}" ${ARGN}
        DEPENDS "${source}" "${_va_webfont}"
        COMMENT "Making the web font ${output}"
        VERBATIM)
    set(_va_outputs ${_va_outputs} "${_va_site}/fonts/${output}" PARENT_SCOPE)
endfunction()
_va_webfont("${_va_source_dir}/fonts/ComicRelief-Regular.ttf" ComicRelief-Regular.woff2)
_va_webfont("${VOKRINTA_LIBERATION_SANS}" VokrintaSans-Regular.woff2 "Vokrinta Sans")

# The faces the page carries, and the faces the layouts' stand-ins they show for.
file(CONFIGURE OUTPUT "${_va_site}/fonts.css" CONTENT [[
/* The program's own faces, subset to what the forms can show. */
@font-face {
  font-family: "Comic Relief";
  src: url("fonts/ComicRelief-Regular.woff2") format("woff2");
  font-display: block;
}
@font-face {
  font-family: "Vokrinta Sans";
  src: url("fonts/VokrintaSans-Regular.woff2") format("woff2");
  font-display: block;
}
]])
# The page asks for them at once, beside the program (src/vcl/web/site/index.html.in).
set_property(GLOBAL PROPERTY VCL_WEB_FONTS
    fonts/ComicRelief-Regular.woff2 fonts/VokrintaSans-Regular.woff2)
# The port shows a face that a visitor lacks in the one the page carries for it.
set_property(GLOBAL PROPERTY VCL_WEB_FACES [[{"Comic Relief": "Comic Relief", "Liberation Sans": "Vokrinta Sans"}]])

configure_file("${_va_source_dir}/fonts/OFL.txt" "${_va_site}/licenses/ComicRelief-OFL.txt" COPYONLY)
if(EXISTS /usr/share/doc/fonts-liberation2/copyright)
    configure_file(/usr/share/doc/fonts-liberation2/copyright
        "${_va_site}/licenses/LiberationSans-OFL.txt" COPYONLY)
endif()

# _va_icon(size path): the icon rendered at size x size into the site.
function(_va_icon size path)
    get_filename_component(dir "${_va_site}/${path}" DIRECTORY)
    add_custom_command(
        OUTPUT "${_va_site}/${path}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
        COMMAND "${VOKRINTA_RSVG_CONVERT}" --width=${size} --height=${size} --format=png
                --output "${_va_site}/${path}" "${_va_source_dir}/src/app/MAINICON.svg"
        DEPENDS "${_va_source_dir}/src/app/MAINICON.svg"
        COMMENT "Rendering ${path}"
        VERBATIM)
    set(_va_outputs ${_va_outputs} "${_va_site}/${path}" PARENT_SCOPE)
endfunction()
_va_icon(48 vokrinta.png)
_va_icon(192 icons/vokrinta-192.png)
_va_icon(512 icons/vokrinta-512.png)
set_property(GLOBAL PROPERTY VCL_WEB_ICONS 192=icons/vokrinta-192.png 512=icons/vokrinta-512.png)
# What the page and its manifest say the site is, in the page's language.
string(CONCAT _va_description "Шуточная викторина из одного вопроса без правильного ответа: "
    "сколько нужно спектрумистов, чтобы вкрутить одну лампочку?")
set_property(GLOBAL PROPERTY VCL_WEB_DESCRIPTION "${_va_description}")
# Every file made here, by its path in the site: the site's service worker, written when the
# program is linked, is written again when one of them changes (src/vcl/web/CMakeLists.txt).
set(_va_files "")
foreach(_va_output IN LISTS _va_outputs)
    file(RELATIVE_PATH _va_file "${_va_site}" "${_va_output}")
    list(APPEND _va_files "${_va_file}")
endforeach()
set_property(GLOBAL PROPERTY VCL_WEB_SITE_FILES ${_va_files} fonts.css)
add_custom_target(vokrinta_site_assets ALL DEPENDS ${_va_outputs})

set(_va_anchor "${CMAKE_CURRENT_BINARY_DIR}/vokrinta_assets/vokrinta_assets.cpp")
file(CONFIGURE OUTPUT "${_va_anchor}" CONTENT
    "// Generated by cmake/VokrintaAssets-web.cmake. The assets are the site's files.\n")
add_library(vokrinta_assets STATIC "${_va_anchor}")
