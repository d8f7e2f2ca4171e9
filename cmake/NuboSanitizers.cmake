# Checked builds, each in a build directory of its own that `tools/dev test` (and `check`) configures:
#
#   NUBO_SANITIZE=address,undefined  every test suite under AddressSanitizer (with LeakSanitizer)
#                                    and UndefinedBehaviorSanitizer
#   NUBO_SANITIZE=thread             the suites that run threads, under ThreadSanitizer
#   NUBO_FUZZ=ON                     the libFuzzer targets (clang only), themselves built with
#                                    AddressSanitizer and UndefinedBehaviorSanitizer
#
# Any finding ends the process with an error, so a test that trips a sanitizer fails.
set(NUBO_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
option(NUBO_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(NUBO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NUBO_FUZZ needs clang (libFuzzer is part of clang's runtime): configure with CXX=clang++-16")
  endif()
  if(NOT NUBO_SANITIZE)
    set(NUBO_SANITIZE "address,undefined")
  endif()
  # Coverage feedback everywhere; only the fuzz targets link libFuzzer's main().
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  # libstdc++ 12 offers std::expected only to compilers announcing P0848's conditionally trivial
  # special members through __cpp_concepts >= 202002L. Clang implements them since version 16
  # but announces the new value only from 19 on.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(FATAL_ERROR "clang ${CMAKE_CXX_COMPILER_VERSION} cannot compile std::expected: use clang 16 or newer (clang++-16)")
  endif()
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L> $<$<COMPILE_LANGUAGE:CXX>:-Wno-macro-redefined>)
endif()

set(nubo_sanitizer_defaults "")
if(NUBO_SANITIZE)
  if(NOT NUBO_SANITIZE MATCHES "^(address,undefined|thread)$")
    message(FATAL_ERROR "NUBO_SANITIZE must be address,undefined or thread: '${NUBO_SANITIZE}'")
  endif()
  add_compile_options(-fsanitize=${NUBO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${NUBO_SANITIZE})
  # The sanitizers' options and suppressions, compiled into every test executable and fuzz
  # target so that ctest, gtest's test discovery and a hand-run binary all behave alike.
  if(NUBO_SANITIZE STREQUAL "thread")
    set(nubo_sanitizer_defaults ${CMAKE_CURRENT_LIST_DIR}/sanitizers/thread_defaults.cpp)
  else()
    set(nubo_sanitizer_defaults ${CMAKE_CURRENT_LIST_DIR}/sanitizers/address_defaults.cpp)
  endif()
  # Reports name functions and lines only through a symbolizer that reads this compiler's
  # debug information: clang's own version, not whichever llvm-symbolizer is first on PATH.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    string(REGEX MATCH "^[0-9]+" clang_major ${CMAKE_CXX_COMPILER_VERSION})
    find_program(NUBO_LLVM_SYMBOLIZER NAMES llvm-symbolizer-${clang_major} llvm-symbolizer
      HINTS /usr/lib/llvm-${clang_major}/bin NO_DEFAULT_PATH)
  endif()
endif()

# nubo_use_sanitizer_defaults(target): links the options above into a test executable.
function(nubo_use_sanitizer_defaults target)
  if(nubo_sanitizer_defaults)
    target_sources(${target} PRIVATE ${nubo_sanitizer_defaults})
    if(NUBO_LLVM_SYMBOLIZER)
      set_source_files_properties(${nubo_sanitizer_defaults} TARGET_DIRECTORY ${target} PROPERTIES
        COMPILE_DEFINITIONS NUBO_SYMBOLIZER="${NUBO_LLVM_SYMBOLIZER}")
    endif()
  endif()
endfunction()
