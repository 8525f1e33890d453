# vokrinta_find_tool(VAR PROGRAM PACKAGE PURPOSE): finds a program the build runs and keeps
# its path in the cache variable VAR, or stops with a line that says what it is for and
# which Debian package has it. Setting VAR beforehand picks another one.

include_guard(GLOBAL)

function(vokrinta_find_tool var program package purpose)
    find_program(${var} ${program})
    if(NOT ${var})
        message(FATAL_ERROR "${program} not found; it ${purpose}. Install the Debian package "
            "'${package}' or set ${var}.")
    endif()
endfunction()
