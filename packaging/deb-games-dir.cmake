# Run by CPack on the staged files of a package, just before it packs them
# (CPACK_PRE_BUILD_SCRIPTS). For the Debian package, the program moves from bin/ to
# /usr/games, where Debian keeps the programs of games (Debian Policy 11.11), and loses the
# .comment and .note sections, as dh_strip would take them off.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(_vk_root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(_vk_bindir "${_vk_root}/${CPACK_VOKRINTA_BINDIR}")
set(_vk_gamesdir "${_vk_root}/games")
if(NOT EXISTS "${_vk_bindir}/vokrinta")
    message(FATAL_ERROR "deb-games-dir: no program at ${_vk_bindir}/vokrinta")
endif()

file(MAKE_DIRECTORY "${_vk_gamesdir}")
file(CHMOD "${_vk_gamesdir}" PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(RENAME "${_vk_bindir}/vokrinta" "${_vk_gamesdir}/vokrinta")
file(GLOB _vk_left "${_vk_bindir}/*")
if(NOT _vk_left)
    file(REMOVE_RECURSE "${_vk_bindir}")
endif()

if(CPACK_STRIP_FILES AND CPACK_VOKRINTA_STRIP)
    execute_process(
        COMMAND "${CPACK_VOKRINTA_STRIP}" --remove-section=.comment --remove-section=.note
                "${_vk_gamesdir}/vokrinta"
        COMMAND_ERROR_IS_FATAL ANY)
endif()
