# The Linux program's install layout and its .deb packages; for the Windows
# program, its zip and installer.
if(TARGET Velkin AND VELKIN_BUILD_WIN32)
  include(${PROJECT_SOURCE_DIR}/packaging/windows/windows-release.cmake)
  return()
endif()
if(NOT TARGET Velkin)
  return()
endif()

include(GNUInstallDirs)

# Where the project is published: the AppStream homepage, the package's
# Homepage field, and the AppStream screenshots, which are served from
# HOMEPAGE/screenshots/ (scripts/release.sh puts them into the release
# folder). Empty: the package names no address and shows no screenshots.
set(VELKIN_HOMEPAGE "" CACHE STRING "The project's public address, e.g. https://host/velkin")
set(VELKIN_MAINTAINER "The Velkin developers <velkin@tandrel.invalid>" CACHE STRING
    "Name and mail address of the packages' maintainer")
string(REGEX REPLACE "/+$" "" _homepage "${VELKIN_HOMEPAGE}")
if(_homepage AND NOT _homepage MATCHES "^https?://[^/]+")
  message(FATAL_ERROR "VELKIN_HOMEPAGE must be an http(s) address: ${VELKIN_HOMEPAGE}")
endif()

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_out})

# The program and its default sound share a folder of their own: the
# program finds alarm.wav beside itself. Always lib/velkin, never the
# multiarch LIBDIR: stored profiles name /usr/lib/velkin/alarm.wav.
set(VELKIN_PROGRAM_DIR lib/velkin)
install(TARGETS Velkin RUNTIME DESTINATION ${VELKIN_PROGRAM_DIR})
install(FILES $<TARGET_FILE_DIR:Velkin>/alarm.wav $<TARGET_FILE_DIR:Velkin>/Velkin.html
        DESTINATION ${VELKIN_PROGRAM_DIR})

# The velkin command: a relative link, so the package can be unpacked
# anywhere. The program takes its name from the link's target, so the
# profile and the captions stay "Velkin".
file(RELATIVE_PATH _to_program /p/${CMAKE_INSTALL_BINDIR} /p/${VELKIN_PROGRAM_DIR}/Velkin)
file(CREATE_LINK ${_to_program} ${_out}/velkin SYMBOLIC)
install(FILES ${_out}/velkin DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${_pkg}/velkin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

include(${_pkg}/metainfo.cmake)
velkin_write_metainfo("${_homepage}" ${PROJECT_VERSION} ${_out}/com.tandrel.velkin.metainfo.xml)
install(FILES ${_out}/com.tandrel.velkin.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/velkin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The sizes the hicolor theme has folders for; 20 and 40 are only embedded.
foreach(_size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/png/velkin-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME velkin.png)
endforeach()

# The manual page, made from the user guide's parts, is shipped compressed.
include(${PROJECT_SOURCE_DIR}/cmake/Guide.cmake)
velkin_manual_page(${_out}/man)
add_custom_command(
  OUTPUT ${_out}/velkin.1.gz
  COMMAND gzip -9nc ${VELKIN_MAN_PAGE} > ${_out}/velkin.1.gz
  DEPENDS ${VELKIN_MAN_PAGE}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(velkin_man_page ALL DEPENDS ${_out}/velkin.1.gz)
install(FILES ${_out}/velkin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian wants the licence and a changelog beside every package's files.
configure_file(${_pkg}/debian/changelog.in ${_out}/changelog @ONLY)
add_custom_command(
  OUTPUT ${_out}/changelog.gz
  COMMAND gzip -9nkf ${_out}/changelog
  DEPENDS ${_out}/changelog
  VERBATIM)
add_custom_target(velkin_changelog ALL DEPENDS ${_out}/changelog.gz)
install(FILES ${_pkg}/debian/copyright ${_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velkin)
install(FILES ${_pkg}/debian/copyright ${_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velkin-autostart
        COMPONENT autostart EXCLUDE_FROM_ALL)

# Starting at login is a choice: a component of its own, left out of a plain
# `cmake --install`, and a package of its own. Desktops read
# /etc/xdg/autostart, which lies outside a /usr prefix, so the folder is
# decided at install time, when the prefix is known.
install(CODE "set(_velkin_autostart_entry \"${_pkg}/velkin-autostart.desktop\")"
        COMPONENT autostart EXCLUDE_FROM_ALL)
install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(_dir /etc/xdg/autostart)
  else()
    set(_dir ${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart)
  endif()
  list(APPEND CMAKE_ABSOLUTE_DESTINATION_FILES ${_dir}/velkin.desktop)
  file(INSTALL DESTINATION ${_dir} TYPE FILE RENAME velkin.desktop
       FILES ${_velkin_autostart_entry})
]] COMPONENT autostart EXCLUDE_FROM_ALL)

# The .deb: one package for the program, one for the autostart entry.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkin)
set(CPACK_PACKAGE_VENDOR "Tandrel Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELKIN_MAINTAINER}")
# Each package's description starts with its own summary line (CPack would
# put a shared summary in front of both).
set(CPACK_PACKAGE_DESCRIPTION "countdown timer and alarm in the notification area
Velkin shows one dialog and keeps an icon in the notification area.
Arm one countdown, to a time and date or for a while; when it runs out,
Velkin opens a program, document or web address, plays a sound and shows
a message, each if asked to.")
if(_homepage)
  set(CPACK_PACKAGE_HOMEPAGE_URL ${_homepage})
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# With DESTDIR the install step sees the real prefix, /usr, so the
# autostart entry lands in /etc/xdg/autostart.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Unspecified autostart)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)

set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME velkin)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# The libraries come from dpkg-shlibdeps (the X11 platform plugin is part
# of libqt6gui6) when cpack runs, with libcanberra, which the program opens
# on its first sound; one package for Debian 12 and 13 (depends.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${_out}/cpack-depends.cmake)
file(GENERATE OUTPUT ${_out}/cpack-depends.cmake CONTENT "\
set(VELKIN_DEB_PROGRAM \"$<TARGET_FILE:Velkin>\")
set(VELKIN_DEB_WORK_DIR \"${_out}/shlibdeps\")
include(\"${_pkg}/debian/depends.cmake\")
")
# The program runs without them, but plays sounds late or not at all.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS "libcanberra-pulse, sound-theme-freedesktop")

set(CPACK_DEBIAN_AUTOSTART_PACKAGE_NAME velkin-autostart)
set(CPACK_DEBIAN_AUTOSTART_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_AUTOSTART_PACKAGE_DEPENDS "velkin (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_AUTOSTART_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_AUTOSTART_DESCRIPTION "start Velkin hidden in the notification area at login
This package adds an entry to the desktop's autostart folder,
/etc/xdg/autostart, that starts Velkin at every login with only its icon
in the notification area; the dialog opens from the icon.")
# The entry under /etc is the administrator's to change: dpkg keeps an edited
# one over an upgrade and removes it only on purge.
configure_file(${_pkg}/debian/autostart.conffiles ${_out}/autostart/conffiles COPYONLY)
set(CPACK_DEBIAN_AUTOSTART_PACKAGE_CONTROL_EXTRA ${_out}/autostart/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack counts the folders' sizes as the file system gives them into
# Installed-Size, and has no setting for it: the packages get it from
# what they hold once made.
set(CPACK_POST_BUILD_SCRIPTS ${_pkg}/debian/installed-size.cmake)

include(CPack)
cpack_add_component(autostart
  DISPLAY_NAME "Start at login"
  DESCRIPTION "starts Velkin hidden in the notification area at login"
  DISABLED)
