# How long a test may take, and how long each wait inside it may last, grows
# with the machine's slowness: a deadline is there to end a test whose
# program never answers, not to time one that answers late on a machine of
# two CPUs or one loaded by other work. scripts/test.sh sets the scale from
# the processors it may use; every test's TIMEOUT is stretched by it, and
# each test finds it in VELKIN_TEST_TIME_SCALE, which the waits of the test
# helpers (tests/common/) multiply their deadlines by. It never shortens a
# wait that ends on its condition.
set(VELKIN_TEST_TIME_SCALE 1 CACHE STRING
    "How many times longer than on an idle machine every test's deadlines and timeout are")
if(NOT VELKIN_TEST_TIME_SCALE MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "VELKIN_TEST_TIME_SCALE must be a whole number of at least 1, not '${VELKIN_TEST_TIME_SCALE}'")
endif()

# A test without a TIMEOUT of its own gets this many seconds, stretched too.
set(_velkin_default_timeout 300)

# Called at the top of each folder that adds tests: at the end of that
# folder, every test of it gets its timeout stretched and the scale in its
# environment.
function(velkin_scale_test_timeouts)
  cmake_language(DEFER CALL _velkin_scale_test_timeouts_now)
endfunction()

function(_velkin_scale_test_timeouts_now)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_test IN LISTS _tests)
    get_test_property(${_test} TIMEOUT _timeout)
    if(NOT _timeout)
      set(_timeout ${_velkin_default_timeout})
    endif()
    math(EXPR _timeout "${_timeout} * ${VELKIN_TEST_TIME_SCALE}")
    set_tests_properties(${_test} PROPERTIES TIMEOUT ${_timeout})
    # The name too, for what a test reports of itself (a retried desktop).
    set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT
                 VELKIN_TEST_TIME_SCALE=${VELKIN_TEST_TIME_SCALE} VELKIN_TEST_NAME=${_test})
  endforeach()
endfunction()

# For gtest_discover_tests, whose tests are only known when ctest runs:
# the properties to give them, from a timeout in seconds.
function(velkin_scaled_test_properties out seconds)
  math(EXPR _timeout "${seconds} * ${VELKIN_TEST_TIME_SCALE}")
  set(${out} TIMEOUT ${_timeout} ENVIRONMENT VELKIN_TEST_TIME_SCALE=${VELKIN_TEST_TIME_SCALE}
      PARENT_SCOPE)
endfunction()
