# Delay-loaded DLLs: a program linked with vcl_delay_import_libraries' libraries loads each of
# those DLLs at the first call into it, not at its start. The port's MSAA side (oleacc, with
# ole32 and oleaut32 for COM) is used only once a screen reader asks a window for its object,
# and Wine takes some 20 ms to load and start the three with rpcrt4 and combase.
#
#   vcl_delay_import_libraries(out name...)
#       sets `out` to delay-import libraries for the DLLs name.dll, made in the build from
#       the toolchain's own import libraries (libname.a): nm lists what they import, which
#       goes to a module definition, from which dlltool --output-delaylib makes a library
#       whose calls go through mingw's __delayLoadHelper2 (libmingwex) instead.
#
# Data (the interface ids that liboleacc.a has as import thunks) cannot be delay-loaded and is
# left out: a program that takes it from there fails to link, and should define it itself.
# A DLL that cannot be loaded at the first call ends the program with an exception; these
# come with every Windows and with Wine.
#
# Run as a script (cmake -P) it makes one library:
#   -DNM= -DDLLTOOL= -DIMPORT_LIB=libname.a -DDLL=name.dll -DDEF=out.def -DOUT=libout.a

if(CMAKE_SCRIPT_MODE_FILE)
    execute_process(COMMAND "${NM}" "${IMPORT_LIB}" OUTPUT_VARIABLE symbols
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} ${IMPORT_LIB} failed")
    endif()
    string(REGEX MATCHALL "[ \t]I __imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
    set(def "LIBRARY ${DLL}\nEXPORTS\n")
    set(count 0)
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^[ \t]I __imp_" "" name "${import}")
        if(name MATCHES "^(IID|CLSID|LIBID|DIID|GUID)_")
            continue()
        endif()
        string(APPEND def "    ${name}\n")
        math(EXPR count "${count} + 1")
    endforeach()
    if(count EQUAL 0)
        message(FATAL_ERROR "${IMPORT_LIB} imports nothing from ${DLL}")
    endif()
    file(WRITE "${DEF}" "${def}")
    # A fixed prefix for dlltool's temporary objects, which are named after it in the library.
    get_filename_component(dir "${OUT}" DIRECTORY)
    get_filename_component(stem "${OUT}" NAME_WE)
    execute_process(COMMAND "${DLLTOOL}" --input-def "${DEF}" --dllname "${DLL}"
        --output-delaylib "${OUT}" --temp-prefix "${stem}" --deterministic-libraries
        WORKING_DIRECTORY "${dir}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${DLLTOOL} could not make ${OUT}")
    endif()
    return()
endif()

include_guard(GLOBAL)

function(vcl_delay_import_libraries out)
    if(NOT CMAKE_DLLTOOL)
        message(FATAL_ERROR "delay-loading needs dlltool (CMAKE_DLLTOOL), from mingw-w64's binutils")
    endif()
    set(libraries)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/delay_load")
    foreach(name IN LISTS ARGN)
        find_library(VCL_IMPORT_LIBRARY_${name} NAMES ${name} REQUIRED)
        set(library "${dir}/lib${name}_delayed.a")
        add_custom_command(OUTPUT "${library}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
            COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DDLLTOOL=${CMAKE_DLLTOOL}"
                "-DIMPORT_LIB=${VCL_IMPORT_LIBRARY_${name}}" "-DDLL=${name}.dll"
                "-DDEF=${dir}/${name}.def" "-DOUT=${library}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
            DEPENDS "${VCL_IMPORT_LIBRARY_${name}}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
            COMMENT "Making the delay-import library for ${name}.dll"
            VERBATIM)
        # A target of its own, so that every program that links it waits for it.
        add_custom_target(vcl_delay_${name} DEPENDS "${library}")
        add_library(vcl_delayed_${name} STATIC IMPORTED GLOBAL)
        set_target_properties(vcl_delayed_${name} PROPERTIES IMPORTED_LOCATION "${library}")
        add_dependencies(vcl_delayed_${name} vcl_delay_${name})
        list(APPEND libraries vcl_delayed_${name})
    endforeach()
    set(${out} ${libraries} PARENT_SCOPE)
endfunction()
