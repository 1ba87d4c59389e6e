# Helpers shared by every layer's CMakeLists.txt.

set(NAVI_WARNINGS -Wall -Wextra)

# Failed-check and report lines name the source as the project knows it
# ("Source/Proxy/TravelPlan.cpp"), not as it lies on the build machine.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

# navi_library(NAME DIR [DEPS ...]): a static library of every .cpp and .c file below DIR.
function(navi_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_compile_options(${name} PRIVATE ${NAVI_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARGN} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# navi_test(NAME LABEL DIR LIBS ...): one GoogleTest executable of every .cpp file in DIR.
function(navi_test name label dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${NAVI_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE NAVI_TEST_ROOT="${NAVI_ROOT}" NAVI_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # No test plays through the machine's loudspeaker; the sound tests choose their sink.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES LABELS ${label} TIMEOUT 120
                       ENVIRONMENT NAVI_SOUND=null)
endfunction()

# navi_bench(NAME SOURCE LIBS ...): a benchmark program. With the tests it also runs once as a
# test of the label "bench" (each timed path once, no time asserted), so that a benchmark that
# no longer runs fails the tests: by its exit code, or by a benchmark that ended in an error
# (which Google Benchmark reports without failing the program).
function(navi_bench name src)
  add_executable(${name} ${src})
  target_compile_options(${name} PRIVATE ${NAVI_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} navi_bench_support benchmark::benchmark Threads::Threads)
  if(NAVI_TESTS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT 240 FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
                         ENVIRONMENT "NAVI_BENCH_ONCE=1;BENCHMARK_MIN_TIME=0;NAVI_SOUND=null")
  endif()
endfunction()

# navi_subdirs(): add every immediate subfolder that has a CMakeLists.txt.
macro(navi_subdirs)
  file(GLOB _navi_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _navi_children)
  foreach(_navi_child ${_navi_children})
    get_filename_component(_navi_dir ${_navi_child} DIRECTORY)
    add_subdirectory(${_navi_dir})
  endforeach()
endmacro()
