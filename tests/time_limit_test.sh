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


# A command that hangs with an orphan beside it: stopped at the limit, both gone.
start=$SECONDS
out=$(timeout 60 "$script" 2 planted_hang bash -c "(exec -a $orphan1 sleep 40 &); sleep 40" 2>&1)
status=$?
took=$((SECONDS - start))
[ "$status" = 124 ] || fail "a hang ended with status $status, not 124"
[ "$took" -lt 30 ] || fail "a hang with an orphan kept the caller waiting ${took} s (limit 2 s)"
grep -q "Time limit: planted_hang still ran after 2 s" <<< "$out" || fail "the hang's report does not name it"
pgrep -f "$orphan1" >/dev/null && fail "the hang's orphan still runs"

# A command that ends in time but leaves an orphan running: the caller is not held, the orphan
# is stopped and named, and the command's own status passes on.
start=$SECONDS
out=$(timeout 60 "$script" 30 planted_leaver bash -c "(exec -a $orphan2 sleep 40 &); exit 3" 2>&1)
status=$?
took=$((SECONDS - start))
[ "$status" = 3 ] || fail "the leaver's status $status did not pass on"
[ "$took" -lt 20 ] || fail "an orphan left behind kept the caller waiting ${took} s"
grep -q "planted_leaver left a process running" <<< "$out" || fail "the orphan left behind is not named"
pgrep -f "$orphan2" >/dev/null && fail "the leaver's orphan still runs"

# A command that ends in time and leaves nothing: its status and output only.
out=$(timeout 60 "$script" 30 planted_clean bash -c 'echo fine; exit 0' 2>&1)
status=$?
[ "$status" = 0 ] && [ "$out" = fine ] || fail "a clean command gave status $status and output '$out'"

pkill -f "^($orphan1|$orphan2) " 2>/dev/null
[ "$failures" = 0 ] && echo "time_limit.sh: all planted cases passed"
exit $((failures > 0))
