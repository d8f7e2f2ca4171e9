# For the script tests of the build's own checks: judges one case that ran in a cmake process of
# its own, from its exit status and what it wrote to stderr. `expected` is "ok" for a case that
# must pass, otherwise a pattern the refusal must match.
function(nubo_check_outcome name result message expected)
  string(REPLACE "\n" " " message "${message}")
  string(REGEX REPLACE " +" " " message "${message}")
  if(expected STREQUAL "ok" AND NOT result EQUAL 0)
    message(SEND_ERROR "${name}: refused, expected to pass: ${message}")
  elseif(NOT expected STREQUAL "ok" AND (result EQUAL 0 OR NOT message MATCHES "${expected}"))
    message(SEND_ERROR "${name}: expected a refusal saying '${expected}', got ${result}: ${message}")
  endif()
endfunction()
