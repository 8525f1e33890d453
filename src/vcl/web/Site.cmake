# Puts a program into its site and writes the site's service worker (cmake -P):
#
#   cmake -DVCL_SITE=<site> -DVCL_NAME=<name> [-DVCL_PROGRAM_DIR=<dir> [-DVCL_START=<start.js.in>
#         -DVCL_NODE=<node> -DVCL_PAINT=<paint.mjs> -DVCL_FACES=<json>]] -P Site.cmake
#
# With VCL_PROGRAM_DIR, <name>.js and <name>.wasm are copied from it into the site, the script
# with the size and SHA-256 of the WebAssembly it was linked with (loader.js checks them).
# Then sw.js is written from site/sw.js.in: every file of the site (but itself) to keep, and
# the cache's name, <name>- and a hash of those files' names and contents, so that two builds
# of the same files give the same worker and any other build another.
cmake_minimum_required(VERSION 3.21)

if(NOT VCL_SITE OR NOT VCL_NAME)
    message(FATAL_ERROR "Site.cmake: VCL_SITE and VCL_NAME are required")
endif()

if(VCL_PROGRAM_DIR)
    set(wasm "${VCL_PROGRAM_DIR}/${VCL_NAME}.wasm")
    file(SHA256 "${wasm}" sha256)
    file(SIZE "${wasm}" size)
    file(READ "${VCL_PROGRAM_DIR}/${VCL_NAME}.js" script)
    string(REPLACE "@VCL_WEB_WASM_SHA256@" "${sha256}" script "${script}")
    string(REPLACE "@VCL_WEB_WASM_SIZE@" "${size}" script "${script}")
    file(MAKE_DIRECTORY "${VCL_SITE}")
    file(WRITE "${VCL_SITE}/${VCL_NAME}.js" "${script}")
    file(COPY_FILE "${wasm}" "${VCL_SITE}/${VCL_NAME}.wasm" ONLY_IF_DIFFERENT)
endif()

# With VCL_START, the page's start is written from it with the record of what the program
# draws as it starts (paint.mjs, run with VCL_NODE; VCL_FACES the faces the page carries).
if(VCL_START)
    execute_process(
        COMMAND "${VCL_NODE}" "${VCL_PAINT}" "${VCL_PROGRAM_DIR}/${VCL_NAME}.js" "${wasm}"
                "${VCL_FACES}"
        OUTPUT_VARIABLE painted ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT painted MATCHES "^\\[")
        message(FATAL_ERROR "Site.cmake: cannot record what ${VCL_NAME} draws as it starts: ${error}")
    endif()
    file(READ "${VCL_START}" start)
    string(REPLACE "@VCL_WEB_PAINTED@" "${painted}" start "${start}")
    file(WRITE "${VCL_SITE}/start.js" "${start}")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${VCL_SITE}" "${VCL_SITE}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(index "")
set(VCL_WEB_FILES "")
foreach(file IN LISTS files)
    file(SHA256 "${VCL_SITE}/${file}" hash)
    string(APPEND index "${file}\n${hash}\n")
    string(APPEND VCL_WEB_FILES "  '${file}',\n")
endforeach()
string(SHA256 version "${index}")
string(SUBSTRING "${version}" 0 16 VCL_WEB_CACHE_VERSION)
set(VCL_WEB_CACHE_PREFIX "${VCL_NAME}-")
configure_file("${CMAKE_CURRENT_LIST_DIR}/site/sw.js.in" "${VCL_SITE}/sw.js" @ONLY)
