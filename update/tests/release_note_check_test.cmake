# Runs the build's check of the release note against notes that must pass and notes that
# must stop the build. Each note is checked by a cmake process of its own, since a refused
# note ends the process that checks it.
#   cmake -DMODULES=<cmake folder> -DNOTE=<the shipped note> -DVERSION=<the build's version> -P release_note_check_test.cmake
# The notes written here are checked as notes of version 0.4.0, the shipped one as the build's.
if(DEFINED CHECK_ONE)
  list(APPEND CMAKE_MODULE_PATH ${MODULES})
  include(NuboReleaseNote)
  nubo_check_release_note(${CHECK_ONE} ${CHECK_VERSION})
  return()
endif()

list(APPEND CMAKE_MODULE_PATH ${MODULES})
include(NuboCheckOutcome)

string(ASCII 13 CR)
set(LF "\n")
set(folder ${CMAKE_CURRENT_BINARY_DIR}/release_note_cases)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})

function(expect_file name note expected)
  set(version 0.4.0)
  if(note STREQUAL NOTE)
    set(version ${VERSION})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODULES=${MODULES} -DCHECK_ONE=${note} -DCHECK_VERSION=${version}
                          -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result ERROR_VARIABLE message)
  nubo_check_outcome(${name} "${result}" "${message}" "${expected}")
endfunction()

function(expect name text expected)
  file(WRITE ${folder}/${name}.md "${text}")
  expect_file(${name} ${folder}/${name}.md "${expected}")
endfunction()

set(crlf "${CR}${LF}")
set(body "${crlf}## 新機能${crlf}${crlf}- 何か${crlf}")
expect_file(shipped ${NOTE} ok)
expect(matching "---${crlf}version: 0.4.0${crlf}date: 2026-09-23${crlf}---${crlf}${body}" ok)
expect(spaced_version "---${crlf}version :  0.4.0 ${crlf}---${crlf}${body}" ok)
expect(lf_only "---${LF}version: 0.4.0${LF}---${LF}${LF}x${LF}" "every line must end with CR LF")
expect(one_bare_lf "---${crlf}version: 0.4.0${crlf}---${crlf}${crlf}x${LF}" "every line must end with CR LF")
expect(no_last_line_end "---${crlf}version: 0.4.0${crlf}---${crlf}${crlf}x" "every line must end with CR LF")
expect(older_version "---${crlf}version: 0.3.0${crlf}---${crlf}${body}" "names version '0.3.0', this build is 0.4.0")
expect(version_in_body "---${crlf}date: 2026-09-23${crlf}---${crlf}version: 0.4.0${crlf}" "names version ''")
expect(no_closing_line "---${crlf}version: 0.4.0${crlf}${body}" "has no closing line")
expect(no_front_matter "${body}" "must begin with its front matter")
