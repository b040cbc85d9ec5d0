# What `cmake --install` puts where, and the Debian package CPack makes of it (`make deb`):
#   /usr/bin/lumo-player
#   /usr/share/lumo-player/afterglow/          the sample demo, its stub folder copied in
#   /usr/share/man/man1/lumo-player.1.gz       made by help2man from --help and --version
#   /usr/share/bash-completion/completions/lumo-player
#   /usr/share/doc/lumo-player/                copyright, changelog.gz
include(GNUInstallDirs)

install(TARGETS lumo-player RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The repository's demo folder links the stub library; the installed demo holds a copy.
set(LUMO_INSTALLED_DEMO ${CMAKE_INSTALL_DATADIR}/lumo-player/afterglow)
install(FILES demos/afterglow/demo.lumo demos/afterglow/loading.lumo demos/afterglow/demo.mp3
        DESTINATION ${LUMO_INSTALLED_DEMO})
install(DIRECTORY engine DESTINATION ${LUMO_INSTALLED_DEMO})
install(FILES tools/dist/lumo-player.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME lumo-player)

# The page says what --help says; help2man runs the built player, which needs no display for it.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(HELP2MAN AND GZIP)
  set(LUMO_MAN_PAGE ${CMAKE_BINARY_DIR}/lumo-player.1.gz)
  add_custom_command(
    OUTPUT ${LUMO_MAN_PAGE}
    COMMAND ${HELP2MAN} --no-info --no-discard-stderr
            --name "plays a real-time demo in step with its music"
            --section 1 --output ${CMAKE_BINARY_DIR}/lumo-player.1 $<TARGET_FILE:lumo-player>
    COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/lumo-player.1
    DEPENDS lumo-player
    COMMENT "Writing the man page from --help")
  add_custom_target(lumo_man_page ALL DEPENDS ${LUMO_MAN_PAGE})
  install(FILES ${LUMO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# A native package's documents: the copyright and a one-entry changelog of this version.
set(LUMO_CHANGELOG ${CMAKE_BINARY_DIR}/changelog)
string(TIMESTAMP LUMO_BUILD_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(tools/dist/changelog.in ${LUMO_CHANGELOG} @ONLY)
add_custom_command(
  OUTPUT ${LUMO_CHANGELOG}.gz
  COMMAND ${GZIP} -9nkf ${LUMO_CHANGELOG}
  DEPENDS ${LUMO_CHANGELOG})
add_custom_target(lumo_changelog ALL DEPENDS ${LUMO_CHANGELOG}.gz)
install(FILES tools/dist/copyright ${LUMO_CHANGELOG}.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumo-player)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "lumo-player developers")
set(CPACK_PACKAGE_CONTACT "lumo-player developers <lumo-player@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo player")
set(CPACK_PACKAGE_DESCRIPTION
    "Plays real-time demos authored as node graphs: it loads a demo's documents,\n\
builds its shader programs from small stub files and renders its movie with\n\
OpenGL 4.3 in step with its MP3 soundtrack, counting time in beats.\n\
The sample demo is under /usr/share/lumo-player.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
