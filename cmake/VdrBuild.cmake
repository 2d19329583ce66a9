# Shared compile settings, sanitizers and the helpers that declare tests and fuzz targets.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# For the test command's build of the game as a player builds it, once the game builds without
# a warning: then a new warning fails the run.
option(VDR_WERROR "Treat compiler warnings as errors" OFF)
if(VDR_WERROR)
  add_compile_options(-Werror)
endif()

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
# the tests spend their time. A fuzz build keeps the optimisation everywhere: there the game's
# grammars and scenes are what runs, millions of times, and unoptimised they ran a few inputs a
# second.
# In an optimised build without sanitizers (the game's Release tree, where the thread tests run
# their rounds on the optimised engine) the test programs' own code is compiled at -O1: the
# workers and the engine they drive keep the build's optimisation, and the largest test program
# compiles in half the time it takes at -O3 (26 s of one core against 57).
if(VDR_SANITIZE AND NOT VDR_FUZZ)
  set(VDR_GAME_CODE_OPTIONS -O0)
  set(VDR_TEST_CODE_OPTIONS -O0)
elseif(NOT VDR_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  set(VDR_GAME_CODE_OPTIONS)
  set(VDR_TEST_CODE_OPTIONS -O1)
else()
  set(VDR_GAME_CODE_OPTIONS)
  set(VDR_TEST_CODE_OPTIONS)
endif()

# GCC 12 at -O3 warns about sound code inside the standard header's copies wherever a test joins
# a string literal to a temporary string or appends one byte vector to another (its bounds and
# overlap checks assume a length the string or vector can never have). Such joins fill the tests'
# fixtures and failure messages, and the test programs are built in the game's Release tree, where
# a warning is an error: those checks are off for the tests' own code only. The game's libraries
# keep them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VDR_TEST_WARNING_OPTIONS -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread
      -Wno-array-bounds)
else()
  set(VDR_TEST_WARNING_OPTIONS)
endif()

# Unity builds: each target's sources are compiled in batches of eight, so the headers they
# share are parsed once per batch instead of once per file. Most of the compile time of the game
# and of the tests is spent in those headers. Files that hold a grammar stay on their own (see
# vdr_keep_grammars_apart), as do files a target marks with SKIP_UNITY_BUILD_INCLUSION.
option(VDR_UNITY "Compile each target's sources in batches" ON)
if(VDR_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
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
    target_compile_options(vdr_test_pch PRIVATE ${VDR_TEST_CODE_OPTIONS} ${VDR_TEST_WARNING_OPTIONS})
    target_precompile_headers(vdr_test_pch PRIVATE
      <gtest/gtest.h> <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory>
      <string> <string_view> <utility> <vector>)
  endif()
endif()

# Each test case its own CTest test (the default: a failure names its case, and cases run
# side by side), or each test program one CTest test that runs all its cases in one process.
# The sanitizer run uses the latter: starting a sanitized program costs more than most cases.
option(VDR_TEST_PER_CASE "One CTest test per test case rather than per test program" ON)

# Every test runs under tests/time_limit.sh: a test still running after its limit has the stacks
# of all its threads printed, is killed and fails, so a hang names where it waits within minutes
# instead of holding the run until CI gives up. It tells a hang from a slow run, so it stands
# far past what any test needs on a loaded machine: the longest programs (the short soak, a
# shard of the plays) took 3-4 minutes under the sanitizers on two cores of a machine loaded
# four times over, and 16 and 10.5 minutes beside two other test programs at a lower priority
# on a machine loaded 26-34 on 8 cores, where a limit of 600 s killed the short soak on its way.
# CTest's own TIMEOUT, a little later, only backs the script up.
set(VDR_TEST_TIME_LIMIT 1800 CACHE STRING "Seconds a test may run before its stacks are printed and it is killed")
set(VDR_TIME_LIMIT_SCRIPT ${PROJECT_SOURCE_DIR}/tests/time_limit.sh)
# The test programs run headless on SDL's dummy drivers and find the sources' fixtures.
set(VDR_TEST_ENVIRONMENT SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VDR_SOURCE_DIR=${PROJECT_SOURCE_DIR})

# vdr_add_time_limited_test(NAME name [TIME_LIMIT seconds] COMMAND command args...)
# add_test under the time limit, with the test environment above. A command that names an
# executable target runs that target's program.
function(vdr_add_time_limited_test)
  cmake_parse_arguments(T "" "NAME;TIME_LIMIT" "COMMAND" ${ARGN})
  if(NOT T_TIME_LIMIT)
    set(T_TIME_LIMIT ${VDR_TEST_TIME_LIMIT})
  endif()
  list(POP_FRONT T_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${CMAKE_COMMAND} -E env ${VDR_TEST_ENVIRONMENT}
    ${VDR_TIME_LIMIT_SCRIPT} ${T_TIME_LIMIT} ${T_NAME} ${program} ${T_COMMAND})
  math(EXPR backstop "${T_TIME_LIMIT} + 300")
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${backstop})
endfunction()

# vdr_add_test(name SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [SHARDS n] [EXCLUDE filter]
#              [THREAD_CASES filter] [OPTIMISED])
# The label sample_play marks a program that plays the sample game, rule_scenario one that plays
# rule scenarios through the real scenes: the keyword report counts what they reach as played.
# One test program per area. SHARDS splits a long program into n CTest tests when it runs
# per program (each runs every n-th case), so that it does not hold up the run on its own.
# EXCLUDE (a GoogleTest filter) leaves cases out of the program's ordinary tests: cases that
# run as CTest tests of their own, declared beside the program (e.g. with fixtures).
# THREAD_CASES (a GoogleTest filter) names the cases of a "threads" program that the test
# command's repeated rounds on one core run, where the rest of the program starts no thread.
# OPTIMISED keeps the build's optimisation for the program's own code, for a program whose
# cases spend their time in its own loops (reference models run over every pixel pair): there
# the run under the sanitizers costs far more than the compile. Such a program does without the
# shared precompiled header, which is built without optimisation.
function(vdr_add_test name)
  cmake_parse_arguments(T "OPTIMISED" "SHARDS;EXCLUDE;THREAD_CASES" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VDR_TEST_WARNING_OPTIONS})
  # A test program's sources compile as one batch, not in batches of eight: each batch emits its
  # own copy of every inline function and template its files share (GoogleTest's, the standard
  # library's, the game's headers'), and that code generation is most of a test file's compile.
  # A program of 22 files took 47 s of one core as one batch against 72 s as three.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
  if(NOT T_OPTIMISED)
    target_compile_options(${name} PRIVATE ${VDR_TEST_CODE_OPTIONS})
    if(VDR_PCH)
      target_precompile_headers(${name} REUSE_FROM vdr_test_pch)
    endif()
  endif()
  # One CTest test per case runs each case through a launcher that sets the test environment
  # and the time limit: a list-valued ENVIRONMENT does not survive the hand-over to the
  # discovery script (only its first variable arrived).
  math(EXPR backstop "${VDR_TEST_TIME_LIMIT} + 300")
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;${VDR_TEST_ENVIRONMENT};${VDR_TIME_LIMIT_SCRIPT};${VDR_TEST_TIME_LIMIT};${name}")
  set(props TIMEOUT ${backstop})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
    # The keyword report tells the plays from the unit tests by these labels.
    foreach(play_label sample_play rule_scenario)
      if(play_label IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY VDR_KEYWORD_PLAY_PROGRAMS "${name} ${play_label}")
      endif()
    endforeach()
    if("threads" IN_LIST T_LABELS)
      add_dependencies(thread_tests ${name})
      if(NOT T_THREAD_CASES)
        set(T_THREAD_CASES "*")
      endif()
      set_property(GLOBAL APPEND PROPERTY VDR_THREAD_TEST_PROGRAMS "$<TARGET_FILE:${name}> ${T_THREAD_CASES}")
    endif()
  endif()
  set(filter)
  if(T_EXCLUDE)
    set(filter --gtest_filter=-${T_EXCLUDE})
  endif()
  if(VDR_TEST_PER_CASE)
    if(T_EXCLUDE)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER -${T_EXCLUDE} PROPERTIES ${props})
    else()
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
    endif()
  elseif(T_SHARDS GREATER 1)
    math(EXPR last "${T_SHARDS} - 1")
    foreach(shard RANGE ${last})
      vdr_add_time_limited_test(NAME ${name}.${shard} COMMAND ${name} --gtest_brief=1 ${filter})
      set_tests_properties(${name}.${shard} PROPERTIES ${props}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}")
      vdr_separate_test_report(${name}.${shard})
    endforeach()
  else()
    vdr_add_time_limited_test(NAME ${name} COMMAND ${name} --gtest_brief=1 ${filter})
    set_tests_properties(${name} PROPERTIES ${props})
    vdr_separate_test_report(${name})
  endif()
endfunction()

# vdr_add_fuzz_target(name SOURCES a.cpp ... LIBS lib ... CORPUS dir)
# The source defines LLVMFuzzerTestOneInput. Every build replays the seed corpus once under
# the build's sanitizers as the test fuzz_replay.<name>; a clang build with VDR_FUZZ also makes
# the real libFuzzer program <name>_fuzzer.
# All the targets share one replay program, fuzz_replay: each target's sources are compiled on
# their own with the entry point renamed, and fuzz_replay <name> <corpus> picks the entry by
# name. One program links the libraries once, where a program per target linked the game
# dozens of times over. Sources from outside tests/ (a library's own file that a fuzzer
# compiles in to stay lean) are left to the libraries the program links.
# That one program links every library, so it would not notice a target whose own libraries
# lack what its sources use, which only its libFuzzer program would show. A tree of shared
# libraries (the test command's sanitizer trees), where linking a program costs little, also
# links each target on its own as its libFuzzer program does, from its sources and its
# libraries alone (<name>_links, built with everything else and never run; it takes a corpus as
# fuzz_replay does): such a target fails the build there.
function(vdr_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  set(entry vdr_fuzz_entry_${name})
  set(replay_sources)
  set(own_sources)
  set(tests_dir ${PROJECT_SOURCE_DIR}/tests)
  foreach(source IN LISTS F_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX tests_dir ${path} NORMALIZE in_tests)
    if(in_tests)
      list(APPEND replay_sources ${path})
    else()
      list(APPEND own_sources ${path})
    endif()
  endforeach()
  add_library(${name}_replay OBJECT ${replay_sources})
  # One source or a few: batching them would only add a unity file to each.
  set_target_properties(${name}_replay PROPERTIES UNITY_BUILD OFF)
  target_compile_definitions(${name}_replay PRIVATE LLVMFuzzerTestOneInput=${entry})
  target_compile_options(${name}_replay PRIVATE ${VDR_TEST_CODE_OPTIONS} ${VDR_TEST_WARNING_OPTIONS})
  target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_replay PUBLIC ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY VDR_FUZZ_REPLAY_TARGETS ${name})
  get_property(deferred GLOBAL PROPERTY VDR_FUZZ_REPLAY_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY VDR_FUZZ_REPLAY_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vdr_add_fuzz_replay_program)
  endif()
  vdr_add_time_limited_test(NAME fuzz_replay.${name} COMMAND $<TARGET_FILE:fuzz_replay> ${name} ${F_CORPUS})
  if(BUILD_SHARED_LIBS)
    vdr_add_fuzz_replay_driver()
    set(table ${CMAKE_CURRENT_BINARY_DIR}/${name}_links_table.cpp)
    file(CONFIGURE OUTPUT ${table} CONTENT
      "// Generated by cmake/VdrBuild.cmake: the one entry point of ${name}.\n#include <cstddef>\n#include <cstdint>\n\n#include \"tests/fuzz_replay_main.h\"\n\nextern \"C\" int ${entry}(const std::uint8_t*, std::size_t);\n\nconst VDR::test::FuzzEntry VDR::test::kFuzzEntries[] = {{\"${name}\", &${entry}}, {nullptr, nullptr}};\n")
    add_executable(${name}_links ${table} ${own_sources})
    set_target_properties(${name}_links PROPERTIES UNITY_BUILD OFF)
    target_compile_options(${name}_links PRIVATE ${VDR_TEST_CODE_OPTIONS} ${VDR_TEST_WARNING_OPTIONS})
    target_include_directories(${name}_links PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_links PRIVATE fuzz_replay_driver ${name}_replay ${F_LIBS})
  endif()
  if(VDR_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name}_fuzzer ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan_default_options.cpp)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan_default_options.cpp
      TARGET_DIRECTORY ${name}_fuzzer PROPERTIES
      COMPILE_DEFINITIONS "VDR_LSAN_SUPPRESSIONS=\"${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp\"")
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${F_LIBS})
    target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# The replay driver (tests/fuzz_replay_main.cpp), compiled once for fuzz_replay and every
# target's own program; each of them adds its table of entry points.
function(vdr_add_fuzz_replay_driver)
  if(TARGET fuzz_replay_driver)
    return()
  endif()
  add_library(fuzz_replay_driver OBJECT ${PROJECT_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
  target_compile_options(fuzz_replay_driver PRIVATE ${VDR_TEST_CODE_OPTIONS} ${VDR_TEST_WARNING_OPTIONS})
  target_include_directories(fuzz_replay_driver PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# The one replay program, made once every fuzz target is declared: the driver, a table of
# the renamed entry points by target name, and every target's objects and libraries.
function(vdr_add_fuzz_replay_program)
  get_property(names GLOBAL PROPERTY VDR_FUZZ_REPLAY_TARGETS)
  set(table "// Generated by cmake/VdrBuild.cmake: every fuzz target's entry point by name.\n")
  string(APPEND table "#include <cstddef>\n#include <cstdint>\n\n#include \"tests/fuzz_replay_main.h\"\n\n")
  foreach(name IN LISTS names)
    string(APPEND table "extern \"C\" int vdr_fuzz_entry_${name}(const std::uint8_t*, std::size_t);\n")
  endforeach()
  string(APPEND table "\nconst VDR::test::FuzzEntry VDR::test::kFuzzEntries[] = {\n")
  foreach(name IN LISTS names)
    string(APPEND table "    {\"${name}\", &vdr_fuzz_entry_${name}},\n")
  endforeach()
  string(APPEND table "    {nullptr, nullptr},\n};\n")
  set(file ${PROJECT_BINARY_DIR}/fuzz_replay_table.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "${table}" @ONLY)
  vdr_add_fuzz_replay_driver()
  add_executable(fuzz_replay ${file})
  target_compile_options(fuzz_replay PRIVATE ${VDR_TEST_CODE_OPTIONS} ${VDR_TEST_WARNING_OPTIONS})
  target_include_directories(fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_replay PRIVATE fuzz_replay_driver)
  foreach(name IN LISTS names)
    target_link_libraries(fuzz_replay PRIVATE ${name}_replay)
  endforeach()
endfunction()

# A grammar's translation unit is the heaviest kind there is; batching two of them together
# only makes one long compile out of two that could run side by side. Called once, after every
# target is declared: every C++ source that includes the grammar library is kept apart.
function(vdr_keep_grammars_apart)
  if(NOT VDR_UNITY)
    return()
  endif()
  # The grammar library directly or through one of our headers that includes it.
  set(pattern "boost/spirit")
  file(GLOB_RECURSE headers ${PROJECT_SOURCE_DIR}/game/*.h ${PROJECT_SOURCE_DIR}/engine/*.h)
  foreach(header IN LISTS headers)
    file(STRINGS ${header} grammar REGEX "#include [<\"]boost/spirit" LIMIT_COUNT 1)
    if(grammar)
      cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      string(REPLACE "." "\\." header ${header})
      string(APPEND pattern "|${header}")
    endif()
  endforeach()
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
        file(STRINGS ${path} grammar REGEX "#include [<\"](${pattern})" LIMIT_COUNT 1)
        if(grammar)
          set_source_files_properties(${path} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()

# When the test command asks the test programs for XML reports (GTEST_OUTPUT=xml:<folder>/),
# each CTest test writes into a folder of its own: shards of one program, or tests that run
# one program with different filters, start together and would pick the same file name.
function(vdr_separate_test_report test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "GTEST_OUTPUT=string_append:${test}/")
endfunction()

# Fails the configuration when target reaches forbidden through its link libraries (direct or
# passed on), naming the chain of links that brings it in: a layer that must build without
# another. The walk is breadth first, so the chain named is a shortest one.
function(vdr_forbid_link target forbidden)
  set(seen ${target})
  set(queue ${target})
  set(chain_${target} ${target})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(libs ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs interface)
      # A static library passes its private links on wrapped as link-only.
      if(lib MATCHES "^\\$<LINK_ONLY:(.+)>$")
        set(lib ${CMAKE_MATCH_1})
      endif()
      if(NOT lib OR lib MATCHES "NOTFOUND$")
        continue()
      endif()
      set(chain ${chain_${current}} ${lib})
      if(lib STREQUAL "${forbidden}")
        list(JOIN chain " -> " links)
        message(FATAL_ERROR "${target} must build without ${forbidden}, but it links it: ${links}")
      endif()
      if(lib IN_LIST seen OR NOT TARGET ${lib})
        continue()
      endif()
      list(APPEND seen ${lib})
      set(chain_${lib} ${chain})
      list(APPEND queue ${lib})
    endforeach()
  endwhile()
endfunction()

# vdr_forbid_link once the whole tree has been read, so that a link added to target by any
# folder after the call counts too.
function(vdr_forbid_link_at_end target forbidden)
  # A deferred call reads its arguments when it runs: the names go in as written now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL vdr_forbid_link [[${target}]] [[${forbidden}]])")
endfunction()
