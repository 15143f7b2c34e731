# wardlebee_warnings(target): the warning set every target of ours compiles with.
function(wardlebee_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wduplicated-cond -Wlogical-op)
  endif()
endfunction()

# wardlebee_test(name SOURCES... LIBS...): one GoogleTest executable registered with CTest.
function(wardlebee_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  wardlebee_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  # The whole binary once more in three shuffled orders, so a test that leans on another's
  # leftovers (a global, a volume, a cached file) fails here. The seed is fixed so a failure
  # reproduces: run the binary with the seed gtest prints.
  add_test(NAME ${name}.shuffled
           COMMAND ${name} --gtest_shuffle --gtest_repeat=3 --gtest_random_seed=${WARDLEBEE_SHUFFLE_SEED}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name}.shuffled PROPERTIES TIMEOUT 900)
endfunction()
