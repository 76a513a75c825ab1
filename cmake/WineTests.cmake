# The Windows program's tests run under Wine, through tests/win32/wine-run.sh.
# A system without Wine (Debian testing at present) still builds everything;
# each of those tests is then declared as one that says why it cannot run
# and is skipped, so that none of them passes there.
if(CMAKE_CROSSCOMPILING)
  find_program(VELKIN_WINE NAMES wine)
  if(NOT VELKIN_WINE)
    message(STATUS "No Wine on this system: the Windows program's tests will be skipped")
  endif()
endif()
set(VELKIN_WINE_RUN ${PROJECT_SOURCE_DIR}/tests/win32/wine-run.sh)

# add_test(NAME name ...) for a test that needs Wine.
function(velkin_wine_test name)
  if(VELKIN_WINE)
    add_test(NAME ${name} ${ARGN})
  else()
    # wine-run.sh itself says that there is no Wine, and skips.
    add_test(NAME ${name} COMMAND ${VELKIN_WINE_RUN} ${name})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()

# gtest_discover_tests(target ...), which asks the test program for its
# tests when ctest runs: under Wine for the Windows build, and without Wine
# the program stands as one skipped test.
function(velkin_gtests target)
  if(NOT CMAKE_CROSSCOMPILING OR VELKIN_WINE)
    gtest_discover_tests(${target} ${ARGN})
  else()
    velkin_wine_test(${target})
  endif()
endfunction()
