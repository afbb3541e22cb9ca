# Product code (platform, engine, framework, game, app, tools) builds with
# warnings as errors, under GCC (the presets) and Clang (the fuzz build);
# tests, benchmarks, fuzz harnesses and host libraries keep warnings as
# warnings.
function(qorv_warnings_as_errors target)
  target_compile_options(${target} PRIVATE -Werror)
endfunction()

# One library per source directory. Sources are collected by glob, so adding a
# file needs no CMake edit; CONFIGURE_DEPENDS re-globs on every build.
#
#   qorv_library(<target> [WHOLE] DEPS <targets...> [PRIVATE_DEPS <targets...>])
#
# WHOLE marks a library whose objects register themselves through static
# objects (placeable classes); consumers link it whole so no registrant is
# dropped by the linker.
function(qorv_library target)
  cmake_parse_arguments(QL "WHOLE" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${QL_DEPS} PRIVATE ${QL_PRIVATE_DEPS})
    qorv_warnings_as_errors(${target})
  else()
    # A directory whose subsystem has no code yet.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${QL_DEPS})
  endif()
  if(QL_WHOLE AND srcs)
    set_property(TARGET ${target} PROPERTY QORV_WHOLE ON)
    set_property(GLOBAL APPEND PROPERTY QORV_WHOLE_LIBRARIES ${target})
  endif()
endfunction()

# Links libraries into an executable. Every library marked WHOLE that reaches
# the link, directly or through another library, is linked whole-archive.
# Name only the topmost library of a chain (qorv_game for the game):
# listing a library that another one already brings in repeats it on the link
# line, and a repeated whole archive defines everything twice.
function(qorv_link_libraries target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  get_property(whole GLOBAL PROPERTY QORV_WHOLE_LIBRARIES)
  if(whole)
    string(REPLACE ";" "," whole "${whole}")
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${whole}")
  endif()
endfunction()

# One GoogleTest executable per test tree (a layer, or a part that needs its
# own process), registered with CTest under labels. Sources are every .cpp
# below the directory except those matching EXCLUDE (a regular expression over
# the full path: subtrees with an executable of their own, and shared helpers
# built into a support library). DEMO is a gtest filter of the suites that play
# the demo in the game program and check its pictures and sounds: they run in a
# CTest entry of their own (label demo), so a build where the program is slow
# to run (the sanitizers) can leave them to another build.
#
# CTest entries, each labelled with LABEL and its kind:
#   <target>             orders  every suite alone: each in a child forked from
#                                one started process, its tests shuffled (seed 1)
#   <target>_shuffled2   orders  twice in one process, shuffled (seeds 2, 3)
#   <target>_demo<I>     demo    the DEMO suites, one order, in QORV_DEMO_SHARDS
#                                entries that share them suite by suite
# With QORV_TSAN only <target> is made, running the suites of QORV_TSAN_FILTER.
# With QORV_DEMO_TESTS_ONLY only the programs with DEMO suites are built, of
# the files that define those suites (and the helpers), with <target>_demo<I>.
function(qorv_test_executable target)
  cmake_parse_arguments(QT "" "LABEL;EXCLUDE;DEMO" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(QT_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${QT_EXCLUDE}")
  endif()
  set(exclude_from_all "")
  if(QORV_TSAN)
    qorv_suite_sources(srcs "${QORV_TSAN_FILTER}" tsan_tests)
    if(NOT tsan_tests)
      # Nothing here runs threads: the program stays out of the race checks.
      set(exclude_from_all EXCLUDE_FROM_ALL)
    endif()
  elseif(QORV_DEMO_TESTS_ONLY)
    if(QT_DEMO)
      qorv_suite_sources(srcs "${QT_DEMO}" demo_tests)
    else()
      set(exclude_from_all EXCLUDE_FROM_ALL)
    endif()
  elseif(QORV_SANITIZE AND QT_DEMO)
    # The demo's suites play thousands of frames a run: under the sanitizers
    # a run takes minutes and outlasts the runs' time limit on a small
    # machine. They are built and run optimised (release-tests) only.
    qorv_suite_sources(srcs "${QT_DEMO}" demo_tests EXCLUDE)
    set(QT_DEMO "")
  endif()
  add_executable(${target} ${exclude_from_all} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  qorv_link_libraries(${target} ${QT_LIBS})
  target_link_libraries(${target} PRIVATE qorv_testsupport GTest::gtest GTest::gmock)
  # Parsing GoogleTest is a good part of compiling a test file.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  # In a unity batch GCC takes the .cpp files for headers and warns of every
  # TEST_F whose fixture sits in the file's anonymous namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_compile_options(${target} PRIVATE ${QORV_TEST_OPTIONS})

  set(run ${target} --gtest_brief=1)
  set(runs ${target})
  if(QORV_TSAN)
    if(NOT tsan_tests)
      return()
    endif()
    # One order suffices for the race checks.
    add_test(NAME ${target} COMMAND ${run} --gtest_shuffle --gtest_random_seed=1)
    set_tests_properties(${target} PROPERTIES LABELS "${QT_LABEL};tsan"
                         ENVIRONMENT "GTEST_FILTER=${QORV_TSAN_FILTER}")
  elseif(QORV_DEMO_TESTS_ONLY)
    if(NOT QT_DEMO)
      return()
    endif()
    qorv_demo_shards(${target} "${run}" "${QT_DEMO}" "${QT_LABEL}" runs)
  else()
    # Two shuffled orders, so a test that leans on what another left behind
    # fails; AddressSanitizer also catches use of a dead stack object. Every
    # suite runs alone, forked from one process that has run no test: this
    # finds a suite that leans on a start-up or state only another suite
    # made, as a process per suite would, but pays the program's start-up
    # once. The second order runs twice in one process: this finds a test
    # that leaves behind state which breaks a later test or its own second
    # run (a fixture that does not put back what it changed), whatever the
    # order. What neither finds: a fault that needs a start-up done by the
    # process's own exec (a fork shares the parent's address-space layout
    # and its environment), nor one that shows only after three runs.
    add_test(NAME ${target} COMMAND ${run} --gtest_shuffle --gtest_random_seed=1 --qorv_suites_alone)
    add_test(NAME ${target}_shuffled2 COMMAND ${run} --gtest_shuffle --gtest_random_seed=2 --gtest_repeat=2)
    set_tests_properties(${target} ${target}_shuffled2 PROPERTIES LABELS "${QT_LABEL};orders")
    list(APPEND runs ${target}_shuffled2)
    if(QT_DEMO)
      set_property(TEST ${target} ${target}_shuffled2 APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${QT_DEMO}")
      qorv_demo_shards(${target} "${run}" "${QT_DEMO}" "${QT_LABEL}" demo_runs)
      list(APPEND runs ${demo_runs})
    endif()
  endif()
  set_property(TEST ${runs} APPEND PROPERTY ENVIRONMENT_MODIFICATION
               "ASAN_OPTIONS=path_list_append:detect_stack_use_after_return=1")
  # The leak report leaves out what the GL driver and SDL keep until exit,
  # however the tests are started. The GL driver renders on the calling
  # thread: its worker threads cost a third more CPU time for the same
  # pictures, and the tests already run side by side.
  set_property(TEST ${runs} APPEND PROPERTY ENVIRONMENT
               "QORV_TEST_DATA=${PROJECT_BINARY_DIR}/testdata;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy"
               "LP_NUM_THREADS=0"
               "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endfunction()

# The DEMO suites of a program as QORV_DEMO_SHARDS CTest entries,
# <target>_demo<I>, each running every N-th suite whole (QORV_SUITE_SHARD): a
# run of the game renders on one thread, so the suites that play it run side
# by side; a suite's tests share their runs and stay in one process.
set(QORV_DEMO_SHARDS 4 CACHE STRING "How many CTest entries share a program's demo suites")
function(qorv_demo_shards target run filter label runs_var)
  set(runs "")
  math(EXPR last "${QORV_DEMO_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${target}_demo${shard} COMMAND ${run} --gtest_filter=${filter})
    set_tests_properties(${target}_demo${shard} PROPERTIES LABELS "${label};demo"
                         ENVIRONMENT "QORV_SUITE_SHARD=${shard}/${QORV_DEMO_SHARDS}")
    list(APPEND runs ${target}_demo${shard})
  endforeach()
  set(${runs_var} ${runs} PARENT_SCOPE)
endfunction()

# Narrows a test program's sources to the files that define a suite of a
# gtest filter (of suites: "A.*:B*:C.d") and the helpers (files without tests)
# that any file may lean on: the race checks build only what they run, and so
# do the optimised demo tests. A program with no such suite keeps its sources
# and sets found_var false. With EXCLUDE it keeps the other files instead: the
# sanitized build leaves the demo's suites out.
function(qorv_suite_sources srcs_var filter found_var)
  cmake_parse_arguments(QS "EXCLUDE" "" "" ${ARGN})
  string(REPLACE ":" ";" patterns "${filter}")
  set(suites "")
  foreach(pattern ${patterns})
    string(REGEX REPLACE "\\..*$" "" suite "${pattern}")
    string(REPLACE "*" "[A-Za-z0-9_]*" suite "${suite}")
    list(APPEND suites "${suite}")
  endforeach()
  list(JOIN suites "|" suites)
  set(kept "")
  set(found FALSE)
  foreach(src ${${srcs_var}})
    file(STRINGS ${src} tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    if(NOT tests)
      list(APPEND kept ${src})
    else()
      list(FILTER tests INCLUDE REGEX "^[A-Z_]+\\((${suites}),")
      if(tests)
        set(found TRUE)
      endif()
      if((tests AND NOT QS_EXCLUDE) OR (NOT tests AND QS_EXCLUDE))
        list(APPEND kept ${src})
      endif()
    endif()
  endforeach()
  # Which files define which suites is read here: a changed test file configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${${srcs_var}})
  set(${found_var} ${found} PARENT_SCOPE)
  if(found)
    set(${srcs_var} ${kept} PARENT_SCOPE)
  endif()
endfunction()
