# nubo_check_release_note(<file> <version>)
#
# The release note travels inside the UI and tells the user what is new in the running
# version, so a build whose note names another version, or whose line ends were turned into
# bare LF on the way through an editor or a checkout, stops here. The file is a configure
# dependency: editing it re-runs the check on the next build.
function(nubo_check_release_note file version)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})

  # Line ends are checked on the bytes: CMake's text reading does not keep every CR.
  file(READ ${file} hex HEX)
  string(REGEX MATCHALL ".." bytes "${hex}")
  list(JOIN bytes " " bytes)
  string(REPLACE "0d 0a" "" without_crlf "${bytes}")
  if(without_crlf MATCHES "0a" OR NOT bytes MATCHES "0d 0a$")
    message(FATAL_ERROR "${file}: every line must end with CR LF")
  endif()

  file(READ ${file} note)
  string(REPLACE "\r" "" note "${note}")
  if(NOT note MATCHES "^---\n")
    message(FATAL_ERROR "${file}: the note must begin with its front matter (a line ---)")
  endif()
  string(SUBSTRING "${note}" 3 -1 rest)
  string(FIND "${rest}" "\n---\n" closing)
  if(closing EQUAL -1)
    message(FATAL_ERROR "${file}: the front matter has no closing line ---")
  endif()
  string(SUBSTRING "${rest}" 0 ${closing} block)
  string(REGEX MATCH "\n[ \t]*version[ \t]*:([^\n]*)" found "${block}")
  string(STRIP "${CMAKE_MATCH_1}" noted)
  if(NOT found OR NOT noted STREQUAL version)
    message(FATAL_ERROR "${file}: its front matter names version '${noted}', this build is ${version}")
  endif()
endfunction()
