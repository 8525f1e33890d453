# vcl_web_write_embedded(out name=file...): writes the C++ source that carries the files as
# bytes and registers each under its name (Embedded.h); the file is rewritten only when its
# text changes.
function(vcl_web_write_embedded out)
    set(text "// Made by the build (src/vcl/web/Embed.cmake) from the program's resources.\n")
    string(APPEND text "#include \"Embedded.h\"\n\nnamespace {\n")
    set(index 0)
    set(registrations "")
    foreach(entry IN LISTS ARGN)
        string(REGEX MATCH "^([^=]+)=(.+)$" _ "${entry}")
        set(name ${CMAKE_MATCH_1})
        file(READ "${CMAKE_MATCH_2}" hex HEX)
        string(LENGTH "${hex}" digits)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        # A file may be empty; an array may not.
        if(digits EQUAL 0)
            set(bytes "0")
        endif()
        math(EXPR size "${digits} / 2")
        string(APPEND text "const unsigned char resource${index}[] = {${bytes}};\n")
        string(APPEND registrations
            "    vcl::web::registerResource(\"${name}\", resource${index}, ${size}),\n")
        math(EXPR index "${index} + 1")
    endforeach()
    string(APPEND text "[[maybe_unused]] const bool registered[] = {\n${registrations}};\n")
    string(APPEND text "} // namespace\n")
    file(CONFIGURE OUTPUT "${out}" CONTENT "${text}" @ONLY)
endfunction()
