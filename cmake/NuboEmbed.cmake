# nubo_embed_resources(TARGET <lib> OUTPUT_DIR <dir> DIRS <dir>... [DEPENDS <target-or-file>...])
#
# Packs every file below DIRS (each directory standing for the root "/") into a constant
# resource table with nubo-embed, and builds it as the static library <lib>, which defines
# nubo::resources::embeddedTable().
#
# Directories in the source tree are globbed, and CMake re-checks the glob at every build, so
# adding, removing or editing a file there regenerates the table. A directory that another
# build step fills (the UI build in the build tree) cannot be globbed before that step has
# run: pass the step's stamp file (or target) in DEPENDS instead.
function(nubo_embed_resources)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET;OUTPUT_DIR" "DIRS;DEPENDS")
  if(NOT ARG_TARGET OR NOT ARG_OUTPUT_DIR OR NOT ARG_DIRS)
    message(FATAL_ERROR "nubo_embed_resources: TARGET, OUTPUT_DIR and DIRS are required")
  endif()
  cmake_path(ABSOLUTE_PATH ARG_OUTPUT_DIR BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)

  set(dirs "")
  set(files "")
  foreach(dir IN LISTS ARG_DIRS)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND dirs ${dir})
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${dir} NORMALIZE built)
    if(NOT built)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false ${dir}/*)
      list(APPEND files ${found})
    endif()
  endforeach()
  list(SORT files)

  # A file that disappears leaves no newer input behind, so the table also depends on the
  # list of files itself, rewritten only when the list changes.
  set(source ${ARG_OUTPUT_DIR}/${ARG_TARGET}.cpp)
  set(file_list ${ARG_OUTPUT_DIR}/${ARG_TARGET}.inputs)
  list(JOIN files "\n" file_list_text)
  file(CONFIGURE OUTPUT ${file_list} CONTENT "${file_list_text}\n" @ONLY)

  add_custom_command(
    OUTPUT ${source}
    COMMAND nubo-embed ${source} ${dirs}
    DEPENDS nubo-embed ${file_list} ${files} ${ARG_DEPENDS}
    COMMENT "Embedding resources into ${ARG_TARGET}"
    VERBATIM)
  add_library(${ARG_TARGET} STATIC ${source})
  target_link_libraries(${ARG_TARGET} PUBLIC nubo_resources)
endfunction()
