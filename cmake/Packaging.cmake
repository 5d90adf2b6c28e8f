# What "cmake --install" puts where, split into two components that CPack
# turns into two Debian packages (scripts/package builds them):
#
#   convert  -> quorvane-convert: the command, the data both programs copy
#               into a user's application folder (stock scenarios, help
#               pages, notification sound in share/quorvane), its manual
#               page and its bash, zsh and fish completion.
#   gui      -> quorvane: the window program, its desktop entries, icon,
#               AppStream metadata and manual page; it depends on
#               quorvane-convert for the shared data.
#
# The programs find share/quorvane beside their own folder, so nothing of
# the build tree is compiled in; the build tree runs on the copies built
# into the programs.

set(QUORVANE_APP_ID com.delvantic.Quorvane)
set(QUORVANE_PACKAGE_MAINTAINER "Quorvane maintainers <maintainers@quorvane.example.org>"
  CACHE STRING "Maintainer field of the Debian packages")
set(QUORVANE_DEB_RELEASE 1)
set(QUORVANE_DEB_VERSION ${PROJECT_VERSION}-${QUORVANE_DEB_RELEASE})

# Manual pages and Debian change logs are installed compressed (gzip -n:
# no name or time stamp, so the same sources give the same bytes).
set(QUORVANE_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(QUORVANE_PACKAGING_FILES)
function(quorvane_gzip source output)
  get_filename_component(uncompressed ${output} NAME_WLE)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${uncompressed}
    COMMAND gzip -9nf ${folder}/${uncompressed}
    DEPENDS ${source}
    VERBATIM)
  set(QUORVANE_PACKAGING_FILES ${QUORVANE_PACKAGING_FILES} ${output} PARENT_SCOPE)
endfunction()

quorvane_gzip(${CMAKE_SOURCE_DIR}/src/cli/quorvane-convert.1 ${QUORVANE_PACKAGING_DIR}/man/quorvane-convert.1.gz)
quorvane_gzip(${CMAKE_SOURCE_DIR}/src/app/quorvane.1 ${QUORVANE_PACKAGING_DIR}/man/quorvane.1.gz)
foreach(package quorvane quorvane-convert)
  set(QUORVANE_DEB_PACKAGE ${package})
  set(QUORVANE_DEB_MAINTAINER "${QUORVANE_PACKAGE_MAINTAINER}")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in
    ${QUORVANE_PACKAGING_DIR}/changelog-${package}/changelog.Debian @ONLY)
  quorvane_gzip(${QUORVANE_PACKAGING_DIR}/changelog-${package}/changelog.Debian
    ${QUORVANE_PACKAGING_DIR}/${package}/changelog.Debian.gz)
endforeach()
add_custom_target(quorvane_packaging_files ALL DEPENDS ${QUORVANE_PACKAGING_FILES})

set(QUORVANE_DATA ${CMAKE_INSTALL_DATADIR})
# Folders the install makes are rwxr-xr-x whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# quorvane-convert (a server, the container image in deploy/ installs it
# alone: cmake --install build --component convert)
install(TARGETS quorvane-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT convert)
install(DIRECTORY resources/help resources/sound resources/scens
  DESTINATION ${QUORVANE_DATA}/quorvane COMPONENT convert)
install(FILES ${QUORVANE_PACKAGING_DIR}/man/quorvane-convert.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT convert)
install(FILES resources/completions/quorvane-convert.bash
  DESTINATION ${QUORVANE_DATA}/bash-completion/completions RENAME quorvane-convert COMPONENT convert)
install(FILES resources/completions/_quorvane-convert
  DESTINATION ${QUORVANE_DATA}/zsh/vendor-completions COMPONENT convert)
install(FILES resources/completions/quorvane-convert.fish
  DESTINATION ${QUORVANE_DATA}/fish/vendor_completions.d COMPONENT convert)
install(FILES packaging/debian/copyright ${QUORVANE_PACKAGING_DIR}/quorvane-convert/changelog.Debian.gz
  DESTINATION ${QUORVANE_DATA}/doc/quorvane-convert COMPONENT convert)

# quorvane, the window program
install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)
install(FILES resources/${QUORVANE_APP_ID}.desktop resources/${QUORVANE_APP_ID}.Player.desktop
  DESTINATION ${QUORVANE_DATA}/applications COMPONENT gui)
install(FILES resources/${QUORVANE_APP_ID}.metainfo.xml DESTINATION ${QUORVANE_DATA}/metainfo COMPONENT gui)
install(FILES resources/icons/quorvane.svg
  DESTINATION ${QUORVANE_DATA}/icons/hicolor/scalable/apps RENAME ${QUORVANE_APP_ID}.svg COMPONENT gui)
foreach(size 48 256)
  install(FILES resources/icons/quorvane-${size}.png
    DESTINATION ${QUORVANE_DATA}/icons/hicolor/${size}x${size}/apps RENAME ${QUORVANE_APP_ID}.png COMPONENT gui)
endforeach()
install(FILES ${QUORVANE_PACKAGING_DIR}/man/quorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
install(FILES packaging/debian/copyright ${QUORVANE_PACKAGING_DIR}/quorvane/changelog.Debian.gz
  DESTINATION ${QUORVANE_DATA}/doc/quorvane COMPONENT gui)

# The Debian packages. Their library dependencies are read from the
# programs by dpkg-shlibdeps; the plug-ins Qt loads at run time are no
# linked libraries, so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR Delvantic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL convert gui)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVANE_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_CONVERT_PACKAGE_NAME quorvane-convert)
set(CPACK_DEBIAN_CONVERT_DESCRIPTION "media converter without a window
quorvane-convert converts audio and video files, or the items lists of
Quorvane, with one converting scenario (format, codecs, picture size, rates,
output file name) into one destination folder. It needs no display: for
scripts, servers and batch clusters (several jobs at once, shards of one
list, JSON progress, drop folders). It uses the FFmpeg libraries.
This package holds the command and the stock scenarios, help pages and
sound shared with the window program.")
set(CPACK_DEBIAN_CONVERT_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_CONVERT_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_DEBIAN_GUI_PACKAGE_NAME quorvane)
set(CPACK_DEBIAN_GUI_DESCRIPTION "desktop media converter
Quorvane converts audio and video files into other formats, video files
into audio files among them. Collect files into an items list, pick a
converting scenario and a destination folder, and convert the whole list in
one run, with progress, time left, a log and clear errors. It offers a
preview player, an audio recorder, a video effects script creator and notes.")
# The convert package carries the shared data; the xcb platform plug-in is
# what the window program needs to open a window at all.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "quorvane-convert (= ${QUORVANE_DEB_VERSION}), qt6-qpa-plugins")
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS
  "libqt6svg6, qt6-wayland, gstreamer1.0-plugins-good, gstreamer1.0-libav, adwaita-icon-theme")
set(CPACK_DEBIAN_GUI_PACKAGE_SUGGESTS "gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly")
include(CPack)
