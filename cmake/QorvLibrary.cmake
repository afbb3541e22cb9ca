# Product code (platform, engine, framework, game, app, tools) builds with
# warnings as errors under GCC, the compiler of the presets; tests,
# benchmarks, fuzz harnesses and host libraries keep warnings as warnings.
# Clang (the fuzz build) warns about more than GCC does, and the product is
# not yet clean of those.
function(qorv_warnings_as_errors target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Werror)
  endif()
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
# own process), registered with CTest as one entry labelled by area. Sources
# are every .cpp below the directory except those matching EXCLUDE (a regular
# expression over the full path: subtrees with an executable of their own, and
# shared helpers built into a support library).
function(qorv_test_executable target)
  cmake_parse_arguments(QT "" "LABEL;EXCLUDE" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(QT_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${QT_EXCLUDE}")
  endif()
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  qorv_link_libraries(${target} ${QT_LIBS})
  target_link_libraries(${target} PRIVATE qorv_testsupport GTest::gtest GTest::gmock)
  # Two shuffled orders, so a test that leans on what another left behind
  # fails; AddressSanitizer also catches use of a dead stack object.
  set(runs ${target})
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 --gtest_shuffle --gtest_random_seed=1)
  if(QORV_TSAN)
    # One order suffices for the race checks; QORV_TSAN_FILTER picks the
    # suites that run threads.
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=${QORV_TSAN_FILTER}")
  else()
    add_test(NAME ${target}_shuffled2 COMMAND ${target} --gtest_brief=1 --gtest_shuffle --gtest_random_seed=2)
    list(APPEND runs ${target}_shuffled2)
  endif()
  set_tests_properties(${runs} PROPERTIES LABELS "${QT_LABEL}"
                       ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=path_list_append:detect_stack_use_after_return=1")
  set_property(TEST ${runs} APPEND PROPERTY ENVIRONMENT
               "QORV_TEST_DATA=${PROJECT_BINARY_DIR}/testdata;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()
