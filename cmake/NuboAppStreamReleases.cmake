# nubo_appstream_releases(<release note> <output variable>)
#
# Software centres show a version's changes from the metainfo's <releases>; the release note the
# program carries is where those changes are written, so the list is made from it: the version
# and date of its front matter, and its headings and bullets as AppStream's paragraphs and
# lists. The note is a configure dependency, so a new note makes a new list.
function(nubo_appstream_releases note_file out_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${note_file})
  file(READ ${note_file} note)
  string(REPLACE "\r" "" note "${note}")
  string(REGEX MATCH "^---\n(.*)\n---\n(.*)$" framed "${note}")
  if(NOT framed)
    message(FATAL_ERROR "${note_file}: no front matter to take the release's version and date from")
  endif()
  set(front "${CMAKE_MATCH_1}")
  set(body "${CMAKE_MATCH_2}")
  string(REGEX MATCH "(^|\n)[ \t]*version[ \t]*:[ \t]*([^\n]*)" found "${front}")
  string(STRIP "${CMAKE_MATCH_2}" version)
  string(REGEX MATCH "(^|\n)[ \t]*date[ \t]*:[ \t]*([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])[ \t]*(\n|$)" dated "${front}")
  set(date "${CMAKE_MATCH_2}")
  if(version STREQUAL "" OR NOT dated)
    message(FATAL_ERROR "${note_file}: the front matter must name the version and the date (YYYY-MM-DD)")
  endif()

  # Markdown's semicolons would split CMake's list of lines.
  string(REPLACE ";" "\\;" body "${body}")
  string(REPLACE "\n" ";" lines "${body}")
  set(description "")
  set(in_list FALSE)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REPLACE "&" "&amp;" line "${line}")
    string(REPLACE "<" "&lt;" line "${line}")
    string(REPLACE ">" "&gt;" line "${line}")
    if(line MATCHES "^[-*] +(.*)$")
      if(NOT in_list)
        string(APPEND description "        <ul>\n")
        set(in_list TRUE)
      endif()
      string(APPEND description "          <li>${CMAKE_MATCH_1}</li>\n")
      continue()
    endif()
    if(in_list)
      string(APPEND description "        </ul>\n")
      set(in_list FALSE)
    endif()
    if(line MATCHES "^#+ +(.*)$")
      string(APPEND description "        <p>${CMAKE_MATCH_1}</p>\n")
    elseif(NOT line STREQUAL "")
      string(APPEND description "        <p>${line}</p>\n")
    endif()
  endforeach()
  if(in_list)
    string(APPEND description "        </ul>\n")
  endif()

  set(${out_var} "  <releases>
    <release version=\"${version}\" date=\"${date}\">
      <description>
${description}      </description>
    </release>
  </releases>" PARENT_SCOPE)
endfunction()
