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

# The tests and the benchmarks run with the temporary folder ($TMPDIR) at a fresh folder of their
# build tree, which is to be empty once they are done: each removes what it made there, also when
# an assertion fails (a failed case keeps its folder and names it; the run fails then anyway).
#   fresh_temp FOLDER            makes FOLDER new and empty
#   left_in_temp FOLDER WHAT     fails naming what is left in FOLDER after WHAT
fresh_temp() { rm -rf "$1" && mkdir -p "$1"; }
left_in_temp() {
  local left
  left=$(find "$1" -mindepth 1 -maxdepth 1 -printf '  %f\n' | sort)
  [ -z "$left" ] && return 0
  echo "$2 left this in the temporary folder $1:" >&2
  echo "$left" >&2
  return 1
}

# Work started in the background is stopped when this command ends early.
background=()
trap 'kill "${background[@]}" 2>/dev/null || true' EXIT

# The first n cores this command may run on, as taskset takes them (fewer when it has fewer).
first_cores() {
  local part c
  local -a parts cores=()
  IFS=, read -ra parts <<< "$(taskset -pc $$ | sed 's/.*: //')"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then
      for ((c = ${part%-*}; c <= ${part#*-}; c++)); do cores+=("$c"); done
    else
      cores+=("$part")
    fi
  done
  local IFS=,
  echo "${cores[*]:0:$1}"
}
one_core=$(first_cores 1)
two_cores=$(first_cores 2)

# The programs labelled "threads" of a tree, each pinned to the cores given and repeating its
# own cases (those that start threads, where a program names them) the number of rounds given,
# which spares a process start per round. On few cores, races that need a thread switch at the
# wrong moment show up rather than once in a while, and so does a test that waits on the
# scheduler rather than on what it can observe. Each program's rounds run under a time limit,
# as the tests do. Further arguments are the programs' environment.
#   pinned_rounds TREE ROUNDS CORES [NAME=VALUE...]
pinned_rounds() {
  local tree=$1 rounds=$2 cores=$3 program cases
  shift 3
  while read -r program cases; do
    echo "$rounds rounds on cores $cores: ${program#"$PWD"/} ($cases)"
    env "$@" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VDR_SOURCE_DIR="$PWD" \
      "$limit" 1800 "$rounds rounds of ${program##*/} on cores $cores" \
      taskset -c "$cores" "$program" --gtest_repeat="$rounds" --gtest_brief=1 "--gtest_filter=$cases" || return 1
  done < "$tree/thread_test_programs.txt"
}

# The same rounds on one core that a busy loop shares: the programs have half of the core, and
# a thread that is woken waits for the loop's turn to end. A test that counts on being run soon
# after what it waits for happened (rather than waiting on what it can observe) fails here far
# more often than on an idle core, and so does a race that needs a switch at the wrong moment.
# The loop is started here and killed however the rounds end; it also ends by itself once this
# command is gone, as it asks after it on every turn.
#   busy_core_rounds TREE ROUNDS CORE [NAME=VALUE...]
busy_core_rounds() {
  local tree=$1 rounds=$2 core=$3 loop status=0
  shift 3
  taskset -c "$core" sh -c 'while kill -0 "$1" 2>/dev/null; do :; done' busy_loop "$$" &
  loop=$!
  echo "a busy loop shares core $core"
  pinned_rounds "$tree" "$rounds" "$core" "$@" || status=$?
  kill "$loop" 2>/dev/null || true
  wait "$loop" 2>/dev/null || true
  return "$status"
}

# ThreadSanitizer: only the programs labelled "threads".
cmake -S . -B build/tsan $(generator build/tsan) -DVDR_SANITIZE=thread "${flags[@]}" >/dev/null
cmake --build build/tsan -j "$jobs" --target thread_tests
stage "ThreadSanitizer build done"

# The game as a player builds it (./run.sh): Release with the default compiler, the program
# and its Ogg plug-in, where a compiler warning is an error, so the player's build prints only
# its progress. The benchmarks are built in the same tree, on the optimised engine and game it
# compiles anyway, and then run once each as CTest tests (label "bench": a benchmark that
# crashes, whose outputs disagree with its peer's or whose play does not reach its end, fails the
# run; no time is judged there, as a time grows with the machine's load).
# Under the sanitizers they cost a compile of their own and many times the run. The programs
# labelled "threads" are built here too and run their pinned rounds in this tree as well:
# optimised, a worker's steps take far less time than under ThreadSanitizer, and a test that
# counts on the slowness of one side shows it. The builds run at a lower priority beside everything below
# and take the time they leave (links and the waits of the thread tests); the rounds run at the
# usual priority, on a machine kept busy by the builds and tests beside them. (At the same
# priority the Release build ends earlier and its rounds and benchmarks overlap the sanitizer
# work, but on two cores the whole command took longer: four compilers sharing two cores held
# back the AddressSanitizer build, which everything after it waits on.)
cmake -S . -B build/release-check $(generator build/release-check) -DCMAKE_BUILD_TYPE=Release -DVDR_WERROR=ON \
  -DVDR_BENCH=ON -DVDR_TEST_PER_CASE=OFF >/dev/null
# Its stages are noted as they end and printed once the AddressSanitizer tests are done.
rm -f build/release-check/stages.log build/release-check/sanitizer_tests_done
# The Release tree's priority: lowered beside the sanitizer builds and tests, the usual one once
# the AddressSanitizer tests are done and nothing of this command is left to give way to.
release_nice() { if [ -e build/release-check/sanitizer_tests_done ]; then echo 0; else echo 10; fi; }
(
  nice() { command nice -n "$(release_nice)" "$@"; }
  # The thread tests first: their rounds, mostly waits, then run beside the build of the game
  # and the benchmarks instead of after it.
  nice cmake --build build/release-check -j "$jobs" --target thread_tests > build/release-check.log 2>&1 || exit 1
  stage "Release build of the thread tests done" >> build/release-check/stages.log
  {
    pinned_rounds build/release-check 10 "$one_core" && pinned_rounds build/release-check 10 "$two_cores" &&
      busy_core_rounds build/release-check 3 "$one_core"
  } > build/release-check/thread_rounds.log 2>&1 &
  rounds=$!
  trap 'kill "$rounds" 2>/dev/null || true' EXIT
  nice cmake --build build/release-check -j "$jobs" --target vdr ogg_plugin benchmarks \
    >> build/release-check.log 2>&1 || exit 1
  stage "Release build of the game and the benchmarks done" >> build/release-check/stages.log
  wait "$rounds" || exit 3
  trap - EXIT
  stage "Release thread tests' pinned rounds done" >> build/release-check/stages.log
  # Each benchmark once, at the least time per case (bench/CMakeLists.txt).
  fresh_temp build/release-check/tmp
  TMPDIR="$PWD/build/release-check/tmp" nice ctest --test-dir build/release-check -L bench --output-on-failure -j "$jobs" \
    > build/release-check/benchmarks.log 2>&1 || exit 2
  left_in_temp build/release-check/tmp "The benchmarks" >> build/release-check/benchmarks.log 2>&1 || exit 2
  stage "Benchmarks run once each" >> build/release-check/stages.log
) &
release=$!
background+=("$release")

# The thread tests mostly wait on each other, so they run beside the AddressSanitizer build:
# first once each, side by side, then all on one core twenty times over (pinned_rounds). The
# log is printed only when something failed.
rm -rf build/tsan/test_results
(
  if ctest --test-dir build/tsan -N -L threads | grep -q 'Total Tests: [1-9]'; then
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" GTEST_OUTPUT="xml:$PWD/build/tsan/test_results/" \
      ctest --test-dir build/tsan -L threads --output-on-failure -j "$jobs" || exit 1
    echo "== ThreadSanitizer tests passed"
    pinned_rounds build/tsan 20 "$one_core" TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" || exit 1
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
fresh_temp build/asan/tmp
TMPDIR="$PWD/build/asan/tmp" ASAN_OPTIONS="strict_string_checks=1" UBSAN_OPTIONS="print_stacktrace=1" \
  LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp" GTEST_OUTPUT="xml:$PWD/build/asan/test_results/" \
  ctest --test-dir build/asan -LE soak --output-on-failure -j "$jobs" || status=$?
left_in_temp build/asan/tmp "The AddressSanitizer tests" || status=1
stage "AddressSanitizer tests done"
# The Release build still running goes on at the usual priority. On a machine busy with other
# work its lowered priority left it a small share of the two cores once the sanitizer tests had
# ended (25 minutes of the 61 of a run at load 30). Raising a priority back takes the privilege
# CI runs with (root); without it the build goes on as it was.
touch build/release-check/sanitizer_tests_done
raise_priority() {
  local pid
  for pid in "$@"; do
    renice -n 0 -p "$pid" >/dev/null 2>&1 || true
    raise_priority $(pgrep -P "$pid" || true)
  done
}
raise_priority "$release"
# Which rules of the data language the tests reached, per group; every keyword in the file it
# names (in a tree that counts them).
if [ -d build/asan/keyword_counts ]; then
  build/asan/tools/keyword_report build/asan/keyword_counts build/asan/keyword_play_programs.txt \
    build/asan/keyword_report.txt || status=$?
fi
release_status=0
wait "$release" || release_status=$?
cat build/release-check/stages.log 2>/dev/null || true
if [ "$release_status" = 0 ]; then
  stage "Release build of the game, the thread tests and the benchmarks done, the thread tests' pinned rounds and each benchmark run"
  grep -E '^Total Test time|tests passed' build/release-check/benchmarks.log || true
elif [ "$release_status" = 2 ]; then
  cat build/release-check/benchmarks.log
  echo "A benchmark failed its run (build/release-check/benchmarks.log)." >&2
  status=1
elif [ "$release_status" = 3 ]; then
  cat build/release-check/thread_rounds.log
  echo "The thread tests' pinned rounds in Release failed (build/release-check/thread_rounds.log)." >&2
  status=1
else
  cat build/release-check.log
  echo "The Release build of the game, the thread tests or the benchmarks failed (a compiler warning counts)." >&2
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
