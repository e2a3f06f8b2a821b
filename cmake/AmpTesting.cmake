# Test helpers shared by every tests/ folder.
#
# amp_add_gtest(NAME SOURCES ... LIBS ...)
#   A GoogleTest executable whose cases are registered with CTest one by one.
#
# amp_add_net_test(NAME COMMAND ...)
#   A test that binds the protocol's fixed ports. It runs inside its own network namespace
#   (so tests can run side by side) where the machine allows one, and otherwise holds a
#   resource lock so that such tests run one at a time.
#
# amp_short_leak_stacks(TEST ...)
#   Under the sanitizers, these tests record allocations with the fast unwinder: they run many
#   amplifiers for minutes (or at a tenth of the protocol's time), and twelve frames by the full
#   unwinder for every allocation slow them past their time-outs. The fast unwinder's stacks
#   stop at the first Qt frame, so Qt's font caches can only be told by its GUI library there.

execute_process(COMMAND unshare -n true RESULT_VARIABLE _amp_unshare_rc OUTPUT_QUIET ERROR_QUIET)
if(_amp_unshare_rc EQUAL 0)
  set(AMP_HAVE_NETNS ON CACHE INTERNAL "network namespaces usable")
else()
  set(AMP_HAVE_NETNS OFF CACHE INTERNAL "network namespaces usable")
endif()

function(amp_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES ENVIRONMENT
                                                               "QT_QPA_PLATFORM=offscreen")
endfunction()

function(amp_add_net_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(AMP_HAVE_NETNS)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/in-netns.sh ${ARG_COMMAND})
  else()
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK amp_fixed_ports)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT
                                          "QT_QPA_PLATFORM=offscreen")
endfunction()

# amp_add_benchmark(NAME SOURCES ... LIBS ...)
#   A Google Benchmark executable (not a test: run it by hand or from bench/ scripts).
function(amp_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT AMP_BUILD_BENCH OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# amp_add_fuzzer(NAME SOURCE file LIBS lib ...)
#   A libFuzzer executable (clang only; nothing with other compilers). The sources of the
#   listed libraries are compiled again with coverage instrumentation, so the fuzzer can steer
#   through them, and with the address and undefined-behaviour sanitizers.
function(amp_add_fuzzer name)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES Clang)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS" ${ARGN})
  set(flags -fsanitize=fuzzer-no-link,address,undefined)
  set(srcs)
  set(dirs)
  foreach(lib IN LISTS ARG_LIBS)
    get_target_property(dir ${lib} SOURCE_DIR)
    get_target_property(lib_srcs ${lib} SOURCES)
    list(TRANSFORM lib_srcs PREPEND ${dir}/)
    list(APPEND srcs ${lib_srcs})
    list(APPEND dirs ${dir})
  endforeach()
  add_library(${name}_instrumented STATIC ${srcs})
  target_include_directories(${name}_instrumented PUBLIC ${dirs})
  target_compile_options(${name}_instrumented PRIVATE ${flags})
  add_executable(${name} ${ARG_SOURCE})
  target_compile_options(${name} PRIVATE ${flags})
  target_link_libraries(${name} PRIVATE ${name}_instrumented)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()

function(amp_short_leak_stacks)
  foreach(test IN LISTS ARGN)
    set_property(
      TEST ${test} APPEND
      PROPERTY ENVIRONMENT
               "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan-qt-short-stacks.supp")
  endforeach()
endfunction()
