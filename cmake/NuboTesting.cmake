include(GoogleTest)

# nubo_add_test(name SOURCES ... LIBS ...): a GoogleTest executable whose cases CTest lists one by one,
# labelled with the executable's name so a checked build can run some suites only (ctest -L).
# Every test executable joins the `nubo_tests` target, which `tools/dev test` builds.
function(nubo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  nubo_use_sanitizer_defaults(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${name})
  set_property(GLOBAL APPEND PROPERTY NUBO_TEST_TARGETS ${name})
endfunction()

# nubo_add_benchmark(name SOURCES ... LIBS ...): a Google Benchmark executable that `tools/dev bench` runs.
function(nubo_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY NUBO_BENCHMARKS ${name})
endfunction()

# nubo_add_fuzz_target(name SOURCES ... LIBS ... SEEDS <dir>): a libFuzzer target, built only when
# NUBO_FUZZ is on, and a CTest case (label "fuzz") that fuzzes it for NUBO_FUZZ_SECONDS starting
# from the committed seed corpus. What the run discovers goes to a corpus in the build tree, never
# into the source tree; a crash leaves its input beside it and fails the case.
#
# The mutations follow a fixed seed, so a fresh build's run takes the same course on every
# machine, a slower one only stopping earlier along it: what fails there fails everywhere and is
# not a matter of luck. Runs in a kept build tree still explore further, as each starts from the
# corpus grown before; NUBO_FUZZ_SEED=0 asks libFuzzer for a random seed.
set(NUBO_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz target runs in the test command")
set(NUBO_FUZZ_SEED 1 CACHE STRING "The seed of the fuzz targets' mutations in the test command (0: random)")
function(nubo_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  if(NOT NUBO_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  nubo_use_sanitizer_defaults(${name})
  cmake_path(ABSOLUTE_PATH ARG_SEEDS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE seeds)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-run)
  file(MAKE_DIRECTORY ${work}/corpus)
  add_test(NAME ${name}
    COMMAND ${name} -seed=${NUBO_FUZZ_SEED} -max_total_time=${NUBO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
      -print_final_stats=1 -artifact_prefix=${work}/ ${work}/corpus ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY NUBO_FUZZ_TARGETS ${name})
endfunction()
