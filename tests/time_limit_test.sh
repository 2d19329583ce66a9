#!/usr/bin/env bash
# Checks tests/time_limit.sh on planted commands: a hang is stopped at the limit with its name and
# the stacks printed, and no process the command started outlives it, an orphan included (it would
# keep the caller's pipe open, and CTest would wait for it).
#   time_limit_test.sh PATH_TO_TIME_LIMIT_SH
set -u
script=$1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# The planted orphans are found by name: this run's own names, so that two test trees checked
# at once on one machine neither find nor stop each other's.
orphan1=planted_orphan_1_$$
orphan2=planted_orphan_2_$$


# The planted commands and orphans sleep for good: each ends only when the script stops it, so
# what is checked never depends on how soon the machine runs anything. A script that failed to
# stop one would keep this test (the caller's pipe held open) until its own time limit.

# A command that hangs with an orphan beside it: stopped at the limit, both gone.
out=$("$script" 2 planted_hang bash -c "(exec -a $orphan1 sleep infinity &); sleep infinity" 2>&1)
status=$?
[ "$status" = 124 ] || fail "a hang ended with status $status, not 124"
grep -q "Time limit: planted_hang still ran after 2 s" <<< "$out" || fail "the hang's report does not name it"
pgrep -f "$orphan1" >/dev/null && fail "the hang's orphan still runs"

# A command that ends (long before its limit) but leaves an orphan running: the caller is not
# held, the orphan is stopped and named, and the command's own status passes on.
out=$("$script" 3600 planted_leaver bash -c "(exec -a $orphan2 sleep infinity &); exit 3" 2>&1)
status=$?
[ "$status" = 3 ] || fail "the leaver's status $status did not pass on"
grep -q "planted_leaver left a process running" <<< "$out" || fail "the orphan left behind is not named"
pgrep -f "$orphan2" >/dev/null && fail "the leaver's orphan still runs"

# A command that ends in time and leaves nothing: its status and output only.
out=$("$script" 3600 planted_clean bash -c 'echo fine; exit 0' 2>&1)
status=$?
[ "$status" = 0 ] && [ "$out" = fine ] || fail "a clean command gave status $status and output '$out'"

pkill -f "^($orphan1|$orphan2) " 2>/dev/null
[ "$failures" = 0 ] && echo "time_limit.sh: all planted cases passed"
exit $((failures > 0))
