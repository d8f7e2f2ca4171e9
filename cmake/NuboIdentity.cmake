# What names this program, defined once in identity.json at the top of the tree:
#   name           "Nubo": what people read (window title, per-user folders, notifications)
#   program        "nubo": the executable, the package, the user agent
#   version        the release, three numbers
#   applicationId  the reverse-domain id on the session bus and in the AppStream metainfo;
#                  the default of the NUBO_APP_ID setting, which a release replaces
#   database       the database the UI loads and the host migrates
# A JSON file because both builds read it as it stands: CMake here, the UI as a JSON module.
# Nothing is generated for the UI, so its type check and tests need no CMake run; C++ reads a
# header configured from the values read here.

# nubo_read_identity(<identity.json>): sets NUBO_NAME, NUBO_PROGRAM, NUBO_VERSION,
# NUBO_DEFAULT_APP_ID and NUBO_DATABASE in the caller's scope. Callable before project().
function(nubo_read_identity file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} identity)
  foreach(pair IN ITEMS name:NUBO_NAME program:NUBO_PROGRAM version:NUBO_VERSION
                        applicationId:NUBO_DEFAULT_APP_ID database:NUBO_DATABASE)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 member)
    list(GET pair 1 variable)
    string(JSON value ERROR_VARIABLE missing GET "${identity}" ${member})
    if(missing OR value STREQUAL "")
      message(FATAL_ERROR "${file}: no text under \"${member}\"")
    endif()
    set(${variable} "${value}" PARENT_SCOPE)
    set(${variable} "${value}")
  endforeach()
  if(NOT NUBO_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "${file}: the version must be three numbers such as 1.2.3: '${NUBO_VERSION}'")
  endif()
endfunction()

# nubo_check_version_copies(<version> <package.json> <release note>): the UI's package and the
# release note the UI shows name the version too, as their formats require; a build whose
# copies disagree with identity.json stops here.
function(nubo_check_version_copies version package_json release_note)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${package_json})
  file(READ ${package_json} package)
  string(JSON packaged ERROR_VARIABLE missing GET "${package}" version)
  if(missing OR NOT packaged STREQUAL version)
    message(FATAL_ERROR "${package_json}: its version is '${packaged}', this build is ${version}")
  endif()
  include(NuboReleaseNote)
  nubo_check_release_note(${release_note} ${version})
endfunction()
