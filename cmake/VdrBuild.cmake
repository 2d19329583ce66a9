# Shared compile settings, sanitizers and the helpers that declare tests and fuzz targets.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(VDR_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VDR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VDR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VDR_SANITIZE must be empty, address or thread")
endif()

# A libFuzzer build instruments every library for coverage, so the fuzzers see the code they
# drive; only the fuzz programs themselves link the fuzzer's main.
if(VDR_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# In the sanitizer builds, code whose speed the tests do not feel is compiled without
# optimisation, which is most of the compile time: the test programs' own code (assertions,
# fixtures, tables) and the game's logic (grammars, states, rules; game/ adds it). The engine
# and the platform keep the build's optimisation: pixel rows, decoders and the morph are where
# the tests spend their time.
if(VDR_SANITIZE)
  set(VDR_TEST_CODE_OPTIONS -O0)
else()
  set(VDR_TEST_CODE_OPTIONS)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Precompiled headers: GoogleTest and the standard headers every test program reads are
# parsed once per build tree (vdr_test_pch) and reused by every vdr_add_test program, so a new
# test folder gets them without a line of its own. ccache caches such compiles only when told
# to be lenient about the precompiled header's time stamps and macros.
option(VDR_PCH "Precompile the headers shared by the test programs" ON)
if(VDR_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

if(VDR_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # The ThreadSanitizer run builds only the programs labelled "threads".
  add_custom_target(thread_tests)
  if(VDR_PCH)
    add_library(vdr_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
    target_link_libraries(vdr_test_pch PRIVATE GTest::gtest Threads::Threads)
    target_compile_options(vdr_test_pch PRIVATE ${VDR_TEST_CODE_OPTIONS})
    target_precompile_headers(vdr_test_pch PRIVATE
      <gtest/gtest.h> <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory>
      <string> <string_view> <utility> <vector>)
  endif()
endif()

# vdr_add_test(name SOURCES a.cpp ... LIBS lib ... [LABELS l ...])
# One test program per area; every test case becomes its own CTest test.
function(vdr_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VDR_TEST_CODE_OPTIONS})
  if(VDR_PCH)
    target_precompile_headers(${name} REUSE_FROM vdr_test_pch)
  endif()
  # The test programs run headless on SDL's dummy drivers. The variables are set by a
  # launcher: a list-valued ENVIRONMENT does not survive the hand-over to the discovery
  # script (only its first variable arrived).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;VDR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  set(props TIMEOUT 1500)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
    if("threads" IN_LIST T_LABELS)
      add_dependencies(thread_tests ${name})
      set_property(GLOBAL APPEND PROPERTY VDR_THREAD_TEST_PROGRAMS "$<TARGET_FILE:${name}>")
    endif()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# vdr_add_fuzz_target(name SOURCES a.cpp ... LIBS lib ... CORPUS dir)
# The source defines LLVMFuzzerTestOneInput. Every build makes a replay program that runs
# the seed corpus once under the build's sanitizers as a test; a clang build with VDR_FUZZ
# also makes the real libFuzzer program <name>_fuzzer.
function(vdr_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  # The replay driver is compiled once for all the replay programs.
  if(NOT TARGET vdr_fuzz_replay_main)
    add_library(vdr_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
    target_compile_options(vdr_fuzz_replay_main PRIVATE ${VDR_TEST_CODE_OPTIONS})
  endif()
  add_executable(${name}_replay ${F_SOURCES} $<TARGET_OBJECTS:vdr_fuzz_replay_main>)
  target_compile_options(${name}_replay PRIVATE ${VDR_TEST_CODE_OPTIONS})
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${F_CORPUS})
  if(VDR_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name}_fuzzer ${F_SOURCES})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${F_LIBS})
    target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()
