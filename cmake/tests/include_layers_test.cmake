# The C++ folders read bottom to top, as the TypeScript does: the bridge and the signature code
# know no feature, the features (storage, update, sync) never include each other or the program's
# shell (host). A quoted include that points the wrong way fails this check, naming the file.
#   cmake -DSOURCE=<source tree> -P include_layers_test.cmake
set(rules
  "bridge:host|storage|update|signature|identity|sync"
  "signature:bridge|host|storage|update|identity|sync"
  "storage:host|update|signature|sync"
  "update:host|storage|sync"
  "sync:host|update|storage|signature")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  file(GLOB_RECURSE sources ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.in)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"(${forbidden})/")
    foreach(line IN LISTS includes)
      file(RELATIVE_PATH shown ${SOURCE} ${source})
      message(SEND_ERROR "${shown}: ${line} points up or into another feature")
    endforeach()
  endforeach()
endforeach()
