# Our own code builds with every warning as an error; third-party code
# (GoogleTest, Qt's generated sources) is not held to that.
function(velkin_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()
