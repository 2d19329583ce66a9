#!/usr/bin/env bash
# Sets up, builds and runs every test. The threading tests run first in a ThreadSanitizer
# build; then everything runs under AddressSanitizer and UndefinedBehaviorSanitizer; after
# CTest's summary of that run come the totals of the keyword report (which rules of the data
# language the tests reached, in a tree that counts them) and the list of the skipped tests.
# The game itself is built as a player builds it (Release, the default compiler), where a
# compiler warning fails the command, and the benchmarks are built beside it and run once each.
# Every test program runs under a time limit (tests/time_limit.sh): one that hangs has the
# stacks of its threads printed, is killed and fails the run.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh

jobs=$(nproc)
limit=tests/time_limit.sh
# Light optimisation and line tables only: halves compile time under the sanitizers and
# keeps the stack traces readable.
flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")
# Each test program runs as one process (long ones in a few shards): a sanitized program's
# start costs more than most of its cases, and there are over a thousand cases.
flags+=(-DVDR_TEST_PER_CASE=OFF)
# clang (installed by the set-up) compiles the sanitizer builds: on this code's templates it
# takes about half GCC's time at the same optimisation. The game itself still builds with GCC.
if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  flags+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
# lld (installed by the set-up) links the sanitizer programs in about half the default linker's
# time, as gold does, but without gold's thousands of warnings about the sanitizer's local
# symbols.
if command -v ld.lld >/dev/null; then
  flags+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
elif command -v ld.gold >/dev/null; then
  flags+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold)
fi
# The libraries are linked as shared objects in these builds: each test program's link then
# writes its own code only, not another copy of the sanitized engine and game (most of the link
# time, and gigabytes of programs).
flags+=(-DBUILD_SHARED_LIBS=ON)
# The AddressSanitizer tree counts how often each keyword of the data language has its rule
# run (-DVDR_KEYWORD_COUNT=ON below), and the keyword report after its tests lists which rules
# they reached (docs/tests.md).

# Each stage says how long it took, so a slow run shows where its time went.
started=$SECONDS
stage() { echo "== $1 ($((SECONDS - started)) s since the start)"; }

# Ninja (installed by the set-up) keeps both cores busy: a program's sources compile while the
# libraries it links are still linking, where make waits for them. A build folder made earlier
# keeps its generator.
generator() {
  if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null; then echo "-GNinja"; fi
}

# Work started in the background is stopped when this command ends early.
background=()
trap 'kill "${background[@]}" 2>/dev/null || true' EXIT

# ThreadSanitizer: only the programs labelled "threads".
cmake -S . -B build/tsan $(generator build/tsan) -DVDR_SANITIZE=thread "${flags[@]}" >/dev/null
cmake --build build/tsan -j "$jobs" --target thread_tests
stage "ThreadSanitizer build done"

# The game as a player builds it (./run.sh): Release with the default compiler, the program
# and its Ogg plug-in, where a compiler warning is an error, so the player's build prints only
# its progress. The benchmarks are built in the same tree, on the optimised engine and game it
# compiles anyway, and then run once each as CTest tests (label "bench": a benchmark that
# crashes or whose checks against its peer fail, fails the run; timing is not judged there).
# Under the sanitizers they cost a compile of their own and many times the run. All of it runs
# at a lower priority beside everything below and takes the time they leave: links and the
# waits of the thread tests.
cmake -S . -B build/release-check $(generator build/release-check) -DCMAKE_BUILD_TYPE=Release -DVDR_WERROR=ON \
  -DVDR_BENCH=ON >/dev/null
(
  nice -n 10 cmake --build build/release-check -j "$jobs" --target vdr ogg_plugin benchmarks \
    > build/release-check.log 2>&1 || exit 1
  # Each benchmark once, at the least time per case (bench/CMakeLists.txt).
  nice -n 10 ctest --test-dir build/release-check -L bench --output-on-failure -j "$jobs" \
    > build/release-check/benchmarks.log 2>&1 || exit 2
) &
release=$!
background+=("$release")

# The thread tests mostly wait on each other, so they run beside the AddressSanitizer build:
# first once each, side by side, then all on one core twenty times over, where races that
# need a thread switch at the wrong moment show up rather than once in a while. Each program
# repeats its own cases (those that start threads, where a program names them), which spares
# twenty process starts per case under the sanitizer. Each program's rounds run under a time
# limit, as the tests do. The log is printed only when something failed.
rm -rf build/tsan/test_results
core=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
(
  if ctest --test-dir build/tsan -N -L threads | grep -q 'Total Tests: [1-9]'; then
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" GTEST_OUTPUT="xml:$PWD/build/tsan/test_results/" \
      ctest --test-dir build/tsan -L threads --output-on-failure -j "$jobs" || exit 1
    echo "== ThreadSanitizer tests passed"
    while read -r program cases; do
      echo "Twenty rounds on one core: ${program#"$PWD"/} ($cases)"
      env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=dummy VDR_SOURCE_DIR="$PWD" \
        "$limit" 900 "twenty rounds of ${program##*/}" \
        taskset -c "$core" "$program" --gtest_repeat=20 --gtest_brief=1 "--gtest_filter=$cases" || exit 1
    done < build/tsan/thread_test_programs.txt
  fi
) > build/tsan/thread_tests.log 2>&1 &
threads=$!
background+=("$threads")

# AddressSanitizer and UndefinedBehaviorSanitizer: every test (the benchmarks run in the
# Release tree above).
cmake -S . -B build/asan $(generator build/asan) -DVDR_SANITIZE=address -DVDR_BENCH=OFF -DVDR_KEYWORD_COUNT=ON \
  "${flags[@]}" >/dev/null
cmake --build build/asan -j "$jobs"
stage "AddressSanitizer build done"

# Each test program writes its cases' results to build/asan/test_results, from which the skipped
# cases are listed after the run (CTest counts a program whose cases skip as passed).
rm -rf build/asan/test_results
# Each test program writes its keyword counts here when it ends (one file per process).
rm -rf build/asan/keyword_counts
status=0
# Leaks inside other libraries' start-up are suppressed (tests/sanitizer/lsan.supp), ours never.
ASAN_OPTIONS="strict_string_checks=1" UBSAN_OPTIONS="print_stacktrace=1" \
  LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp" GTEST_OUTPUT="xml:$PWD/build/asan/test_results/" \
  ctest --test-dir build/asan -LE soak --output-on-failure -j "$jobs" || status=$?
stage "AddressSanitizer tests done"
# Which rules of the data language the tests reached, per group; every keyword in the file it
# names (in a tree that counts them).
if [ -d build/asan/keyword_counts ]; then
  build/asan/tools/keyword_report build/asan/keyword_counts build/asan/keyword_play_programs.txt \
    build/asan/keyword_report.txt || status=$?
fi
release_status=0
wait "$release" || release_status=$?
if [ "$release_status" = 0 ]; then
  stage "Release build of the game and the benchmarks done, each benchmark run once"
  grep -E '^Total Test time|tests passed' build/release-check/benchmarks.log || true
elif [ "$release_status" = 2 ]; then
  cat build/release-check/benchmarks.log
  echo "A benchmark failed its run (build/release-check/benchmarks.log)." >&2
  status=1
else
  cat build/release-check.log
  echo "The Release build of the game or the benchmarks failed (a compiler warning counts)." >&2
  status=1
fi
# The thread tests ran beside the build and the tests; their log is printed only when they
# failed, so CTest's summary above stays the run's last word.
if wait "$threads"; then
  stage "ThreadSanitizer tests and pinned rounds done (build/tsan/thread_tests.log)"
else
  cat build/tsan/thread_tests.log
  echo "The ThreadSanitizer tests or their pinned rounds failed." >&2
  status=1
fi
trap - EXIT
# Fails too when a case skipped for something the set-up installs or this command sets.
cmake -DRESULTS=build/asan/test_results -P cmake/report_skips.cmake || status=$?
if [ -d build/tsan/test_results ]; then
  cmake -DRESULTS=build/tsan/test_results -P cmake/report_skips.cmake || status=$?
fi
exit "$status"
