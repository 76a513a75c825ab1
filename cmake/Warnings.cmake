# Our own code builds with every warning on; third-party code (GoogleTest,
# Qt's generated sources) is not held to that. The test command makes them
# errors (VELKIN_WERROR=ON); a user's or a distribution's build never does,
# since a newer compiler may warn about code that is still right.
option(VELKIN_WERROR "Treat warnings in our own code as errors (the test command sets this)" OFF)

function(velkin_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${VELKIN_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${VELKIN_WERROR}>:-Werror>)
  endif()
endfunction()
