# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS):
# their Installed-Size counted from what they hold, not from the file
# system that cpack made them on (installed_size.py).
cmake_policy(VERSION 3.25)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
execute_process(
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/installed_size.py ${CPACK_PACKAGE_FILES}
  RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "cannot set the Installed-Size of ${CPACK_PACKAGE_FILES}")
endif()
