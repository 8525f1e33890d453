# Run by CPack on each package it has made (CPACK_POST_BUILD_SCRIPTS). CPack writes the
# members of a .deb's ar archive (debian-binary, control.tar.*, data.tar.*) with the modes of
# the files it made them from, which follow the umask of whoever ran it; here each member's
# mode field is set to 100644, as dpkg-deb writes it, so the package's bytes do not depend on
# the umask.
#
# An ar archive is "!<arch>\n" and then, for each member, a 60-byte header (name 16, time 12,
# owner 6, group 6, mode 8, size 10, "`\n") and the member's bytes, padded to an even length.

foreach(_vk_deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT _vk_deb MATCHES "\\.deb$")
        continue()
    endif()
    set(_vk_mode "${_vk_deb}.mode")
    file(WRITE "${_vk_mode}" "100644  ")
    file(SIZE "${_vk_deb}" _vk_size)
    file(READ "${_vk_deb}" _vk_magic LIMIT 8)
    if(NOT _vk_magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "deb-member-modes: ${_vk_deb} is not an ar archive")
    endif()
    set(_vk_at 8)
    while(_vk_at LESS _vk_size)
        file(READ "${_vk_deb}" _vk_header OFFSET ${_vk_at} LIMIT 60)
        string(SUBSTRING "${_vk_header}" 48 10 _vk_length)
        string(SUBSTRING "${_vk_header}" 58 2 _vk_end)
        string(STRIP "${_vk_length}" _vk_length)
        if(NOT _vk_end STREQUAL "`\n" OR NOT _vk_length MATCHES "^[0-9]+$")
            message(FATAL_ERROR "deb-member-modes: ${_vk_deb}: no member header at byte ${_vk_at}")
        endif()
        math(EXPR _vk_field "${_vk_at} + 40")
        execute_process(
            COMMAND dd "of=${_vk_deb}" bs=1 seek=${_vk_field} conv=notrunc status=none
            INPUT_FILE "${_vk_mode}"
            COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR _vk_at "${_vk_at} + 60 + ${_vk_length} + ${_vk_length} % 2")
    endwhile()
    file(REMOVE "${_vk_mode}")
endforeach()
