# Included by cpack (CPACK_PROJECT_CONFIG_FILE): the velkin package's
# Depends, from dpkg-shlibdeps on the built program, with each library that
# Debian's 64-bit time change renamed named in both its forms. On amd64 the
# change left those libraries' interface as it was, so the program built on
# Debian 12 runs on Debian 13, and "libqt6core6t64 | libqt6core6" lets one
# package install on both and stay installed through apt's upgrade from 12
# to 13, without resting on a Provides that Debian has added and taken away
# before.
#   VELKIN_DEB_PROGRAM     the built program
#   VELKIN_DEB_WORK_DIR    a folder of this build for dpkg-shlibdeps
cmake_policy(VERSION 3.25)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# The libraries with a t64 twin that the program needs: Qt's core library
# (libqt6core6t64 on Debian 13) and libcanberra, opened on the first sound
# and so not seen by dpkg-shlibdeps (libcanberra0t64 in Debian 13 before its
# release, and libcanberra0 again in it).
set(_renamed libqt6core6 libcanberra0)

# dpkg-shlibdeps wants a debian/control in its working folder.
file(WRITE ${VELKIN_DEB_WORK_DIR}/debian/control "")
execute_process(
  COMMAND dpkg-shlibdeps -O -e ${VELKIN_DEB_PROGRAM}
  WORKING_DIRECTORY ${VELKIN_DEB_WORK_DIR}
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps on ${VELKIN_DEB_PROGRAM} failed: ${_err}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" _found "${_out}")
string(REPLACE ", " ";" _found "${_found}")

set(_depends)
foreach(_dep IN LISTS _found ITEMS libcanberra0)
  if(_dep MATCHES "^([a-z0-9.+-]+)( \\(.*\\))?$")
    set(_name ${CMAKE_MATCH_1})
    set(_version "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "t64$" "" _plain ${_name})
    if(_plain IN_LIST _renamed)
      set(_dep "${_plain}t64${_version} | ${_plain}${_version}")
    endif()
  endif()
  list(APPEND _depends "${_dep}")
endforeach()
list(JOIN _depends ", " CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS)
