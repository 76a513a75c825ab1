# The AppStream entry, velkin.metainfo.xml.in with the project's homepage and
# its screenshots, served from HOMEPAGE/screenshots/, when it has a homepage.
# Included by cmake/Install.cmake; run as a script by the packaging tests for
# an entry with a homepage that the build does not have:
#   cmake -DHOMEPAGE=URL -DVERSION=V -DOUT=FILE -P packaging/metainfo.cmake
function(velkin_write_metainfo homepage version out)
  set(PROJECT_VERSION ${version})
  set(VELKIN_METAINFO_WEB "")
  if(homepage)
    set(VELKIN_METAINFO_WEB "  <url type=\"homepage\">${homepage}</url>
  <screenshots>
    <screenshot type=\"default\">
      <caption>The countdown dialog</caption>
      <image>${homepage}/screenshots/dialog.png</image>
    </screenshot>
    <screenshot>
      <caption>The menu of the notification-area icon</caption>
      <image>${homepage}/screenshots/tray-menu.png</image>
    </screenshot>
  </screenshots>
")
  endif()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/velkin.metainfo.xml.in ${out} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  velkin_write_metainfo("${HOMEPAGE}" "${VERSION}" "${OUT}")
endif()
