include(GoogleTest)

# nubo_add_test(name SOURCES ... LIBS ...): a GoogleTest executable whose cases CTest lists one by one.
function(nubo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# nubo_add_benchmark(name SOURCES ... LIBS ...): a Google Benchmark executable that `tools/dev bench` runs.
function(nubo_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY NUBO_BENCHMARKS ${name})
endfunction()
