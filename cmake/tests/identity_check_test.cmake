# Runs the build's reading of identity.json and its check of the version's copies against the
# tree's own files, which must pass, and against changed copies, which must stop the build.
# Each case runs in a cmake process of its own, since a refusal ends the process.
#   cmake -DMODULES=<cmake folder> -DSOURCE=<source tree> -P identity_check_test.cmake
if(DEFINED IDENTITY)
  list(APPEND CMAKE_MODULE_PATH ${MODULES})
  include(NuboIdentity)
  nubo_read_identity(${IDENTITY})
  nubo_check_version_copies(${NUBO_VERSION} ${PACKAGE} ${NOTE})
  return()
endif()

list(APPEND CMAKE_MODULE_PATH ${MODULES})
include(NuboCheckOutcome)

set(folder ${CMAKE_CURRENT_BINARY_DIR}/identity_cases)
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
file(READ ${SOURCE}/identity.json shipped_identity)
file(READ ${SOURCE}/package.json shipped_package)
string(JSON version GET "${shipped_identity}" version)

# expect(<case> <identity text> <package.json text> <release note file> <"ok" or the refusal>)
function(expect name identity package note expected)
  file(WRITE ${folder}/${name}.identity.json "${identity}")
  file(WRITE ${folder}/${name}.package.json "${package}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODULES=${MODULES} -DIDENTITY=${folder}/${name}.identity.json
                          -DPACKAGE=${folder}/${name}.package.json -DNOTE=${note} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result ERROR_VARIABLE message)
  nubo_check_outcome(${name} "${result}" "${message}" "${expected}")
endfunction()

# A release note naming another version, with the CR LF line ends the note must have.
string(ASCII 13 CR)
file(WRITE ${folder}/older-note.md "---${CR}\nversion: 0.0.1${CR}\n---${CR}\n${CR}\nx${CR}\n")

set(note ${SOURCE}/resources/release-note.md)
string(JSON other_version SET "${shipped_package}" version "\"0.0.1\"")
string(JSON no_version REMOVE "${shipped_package}" version)
string(JSON two_numbers SET "${shipped_identity}" version "\"1.2\"")
string(JSON no_database REMOVE "${shipped_identity}" database)
string(JSON empty_name SET "${shipped_identity}" name "\"\"")

expect(shipped "${shipped_identity}" "${shipped_package}" ${note} ok)
expect(package_names_another_version "${shipped_identity}" "${other_version}" ${note}
       "package.json: its version is '0.0.1', this build is ${version}")
expect(package_without_version "${shipped_identity}" "${no_version}" ${note} "package.json: its version is")
expect(release_note_names_another_version "${shipped_identity}" "${shipped_package}" ${folder}/older-note.md
       "names version '0.0.1', this build is ${version}")
expect(version_of_two_numbers "${two_numbers}" "${shipped_package}" ${note} "the version must be three numbers")
expect(no_database "${no_database}" "${shipped_package}" ${note} "no text under \"database\"")
expect(empty_name "${empty_name}" "${shipped_package}" ${note} "no text under \"name\"")
