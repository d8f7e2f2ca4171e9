# nubo_icon_pngs(<out-var> FOLDER <dir> SIZES <size>...)
#
# Renders resources/icon.svg at build time into an icon theme's layout below FOLDER,
# <dir>/hicolor/<size>x<size>/apps/<program>.png, one PNG per size, and sets <out-var> to the
# list of those files for a target to depend on. A size written <size>@2 goes to the theme's
# directory for screens of scale 2, <size>x<size>@2, drawn at twice the size. The program
# itself then never renders SVG.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

function(nubo_icon_pngs out_var)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FOLDER" "SIZES")
  if(NOT ARG_FOLDER OR NOT ARG_SIZES)
    message(FATAL_ERROR "nubo_icon_pngs: FOLDER and SIZES are required")
  endif()
  set(icon_svg ${CMAKE_SOURCE_DIR}/resources/icon.svg)
  set(pngs "")
  foreach(size IN LISTS ARG_SIZES)
    if(size MATCHES "^([0-9]+)@2$")
      set(dir ${ARG_FOLDER}/hicolor/${CMAKE_MATCH_1}x${CMAKE_MATCH_1}@2/apps)
      math(EXPR pixels "${CMAKE_MATCH_1} * 2")
    else()
      set(dir ${ARG_FOLDER}/hicolor/${size}x${size}/apps)
      set(pixels ${size})
    endif()
    add_custom_command(
      OUTPUT ${dir}/${NUBO_PROGRAM}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${RSVG_CONVERT} --width ${pixels} --height ${pixels} --output ${dir}/${NUBO_PROGRAM}.png ${icon_svg}
      DEPENDS ${icon_svg}
      VERBATIM)
    list(APPEND pngs ${dir}/${NUBO_PROGRAM}.png)
  endforeach()
  set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()
