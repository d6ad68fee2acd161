# GoogleTest from Debian's sources, built with this build's compiler; Windows
# tests run under Wine in a prefix inside the build folder.

if(NOT PELLUCORE_FUZZ)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

if(PELLUCORE_WINDOWS)
  set(PELLUCORE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Every test executable of this build runs through it.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  add_test(NAME wine_prefix_up COMMAND ${CMAKE_BINARY_DIR}/wine-run --prefix-up)
  set_tests_properties(wine_prefix_up PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
  add_test(NAME wine_prefix_down COMMAND ${CMAKE_BINARY_DIR}/wine-run --prefix-down)
  set_tests_properties(wine_prefix_down PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
endif()

# The device methods' Internet addresses, pointed at this machine for every
# test: a route probe that stays on loopback and a site on a closed port.
set(PELLUCORE_TEST_ENVIRONMENT
    "PELLUCORE_ROUTE_PROBE_ADDRESS=127.0.0.1;PELLUCORE_REACHABILITY_URL=http://127.0.0.1:1/")
# Native tests: a leak at exit fails the test (LeakSanitizer, on by default
# with ASan on Linux, stated here so no outside setting turns it off), and
# so does any sanitizer report.
if(NOT PELLUCORE_WINDOWS AND PELLUCORE_SANITIZE)
  list(APPEND PELLUCORE_TEST_ENVIRONMENT
       "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
       "LSAN_OPTIONS=report_objects=1"
       "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# The 32-bit build runs only the tests that drive its deliverables: each of
# its processes starts the emulated loader, which costs seconds.
if(PELLUCORE_WINDOWS AND PELLUCORE_BITS EQUAL 32)
  set(PELLUCORE_ALL_TESTS OFF)
else()
  set(PELLUCORE_ALL_TESTS ON)
endif()

# pellucore_add_test(<name> SOURCES <files...> [LIBS <targets...>]
#                    [WINDOWS_ONLY] [NATIVE_ONLY] [ALSO_32BIT] [AGENT_PORT]
#                    [TIMEOUT <s>] [ARGS <args...>] [DEPENDS <targets...>])
# One GoogleTest executable and one CTest entry. ALSO_32BIT puts the test in
# the 32-bit build too. AGENT_PORT serialises the tests that listen on or
# talk to 127.0.0.1:28016.
function(pellucore_add_test name)
  cmake_parse_arguments(T "WINDOWS_ONLY;NATIVE_ONLY;ALSO_32BIT;AGENT_PORT" "TIMEOUT" "SOURCES;LIBS;ARGS;DEPENDS" ${ARGN})
  if(PELLUCORE_FUZZ)
    return()  # the fuzz build holds fuzz targets only
  endif()
  if(NOT PELLUCORE_ALL_TESTS AND NOT T_ALSO_32BIT)
    return()
  endif()
  if(T_WINDOWS_ONLY AND NOT PELLUCORE_WINDOWS)
    return()
  endif()
  if(T_NATIVE_ONLY AND PELLUCORE_WINDOWS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(PELLUCORE_WINDOWS)
    # Wine reports every unhandled exception; the report fails the test even
    # when the crash was in a program the test started and did not watch.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine
                         FAIL_REGULAR_EXPRESSION "wine: Unhandled")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${PELLUCORE_TEST_ENVIRONMENT}")
  if(T_AGENT_PORT)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK agent_port_28016)
  endif()
endfunction()

# pellucore_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>]
#                      CORPUS <seed folder> [SECONDS <s>])
# A libFuzzer target (fuzz build only) and a CTest entry that runs it for a
# bounded time over its seeds. New inputs go to the build folder, never into
# the repository's seed folder.
set(PELLUCORE_FUZZ_SECONDS 20 CACHE STRING "How long the test command runs each fuzz target")
function(pellucore_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT PELLUCORE_FUZZ)
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS ${PELLUCORE_FUZZ_SECONDS})
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  file(MAKE_DIRECTORY ${work}/corpus ${work}/artifacts)
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${F_SECONDS} -rss_limit_mb=2048 -timeout=10
                   -artifact_prefix=${work}/artifacts/ -print_final_stats=1
                   ${work}/corpus ${F_CORPUS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS fuzz)
endfunction()
