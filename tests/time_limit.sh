#!/usr/bin/env bash
# Runs a test command under a time limit. When the limit is reached, it prints which test hung
# and the stack of every thread of every process the command started (the test program and any
# children it forked), then kills them and fails. CTest's own TIMEOUT only kills, which tells
# nobody where the program waited.
#   time_limit.sh SECONDS NAME COMMAND [ARGS...]
# NAME is what the report calls the test; the command's status is passed on when it ends in time.
# The command runs in a process group of its own, so a process it started and left behind (an
# orphan, whose parent ended and which /proc no longer links to the command) is found too: it
# is killed at the limit with the rest, and also when the command ends without it, since it
# would otherwise keep the test's output open and the caller waiting.
set -u
# Job control: each background command below leads a process group of its own.
set -m

if [ $# -lt 3 ]; then
  echo "usage: time_limit.sh SECONDS NAME COMMAND [ARGS...]" >&2
  exit 2
fi
limit=$1
name=$2
shift 2

# The processes below one, each parent before its children, read from /proc (no ps needed).
descendants() {
  local stat rest pid
  local -a fields queue
  local -A children=()
  for stat in /proc/[0-9]*/stat; do
    read -r rest 2>/dev/null < "$stat" || continue
    pid=${rest%% *}
    # The name in parentheses may hold spaces: the fields that follow it.
    read -r -a fields <<< "${rest##*) }"
    children[${fields[1]}]+=" $pid"
  done
  queue=($1)
  while [ ${#queue[@]} -gt 0 ]; do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    for rest in ${children[$pid]:-}; do
      echo "$rest"
      queue+=("$rest")
    done
  done
}

# The processes of a process group, from /proc.
group_members() {
  local stat rest
  local -a fields
  for stat in /proc/[0-9]*/stat; do
    read -r rest 2>/dev/null < "$stat" || continue
    read -r -a fields <<< "${rest##*) }"
    [ "${fields[2]}" = "$1" ] && echo "${rest%% *}"
  done
}

# The command and every process it started: its descendants, and the members of its group
# that no longer descend from it. Each once, the command first.
all_processes() {
  local -A seen=()
  local pid
  for pid in "$1" $(descendants "$1") $(group_members "$1"); do
    [ -n "${seen[$pid]:-}" ] && continue
    seen[$pid]=1
    echo "$pid"
  done
}

"$@" &
command=$!
sleep "$limit" &
clock=$!
# Interrupted (CTest stopped, Ctrl+C): the command and whatever it started go too.
trap 'kill -TERM $(all_processes "$command") "$clock" 2>/dev/null; exit 143' TERM INT HUP

wait -n -p ended "$command" "$clock"
status=$?
if [ "${ended:-}" = "$command" ]; then
  kill "$clock" 2>/dev/null
  wait "$clock" 2>/dev/null
  # What the command left running in its group.
  left=($(group_members "$command"))
  if [ ${#left[@]} -gt 0 ]; then
    for pid in "${left[@]}"; do
      [ -r "/proc/$pid/cmdline" ] && echo "*** ${name} left a process running, now stopped: $pid $(tr '\0' ' ' < "/proc/$pid/cmdline")" >&2
    done
    kill -KILL "${left[@]}" 2>/dev/null
  fi
  exit "$status"
fi

# The limit: stacks first, while every process is still where it waited.
processes=($(all_processes "$command"))
{
  echo "*** Time limit: ${name} still ran after ${limit} s. The stacks of its threads:"
  for pid in "${processes[@]}"; do
    [ -r "/proc/$pid/cmdline" ] || continue
    echo "--- process $pid: $(tr '\0' ' ' < "/proc/$pid/cmdline")"
    if command -v gdb >/dev/null; then
      timeout -k 10 120 gdb -p "$pid" -batch -nx -q -ex "set pagination off" -ex "set print thread-events off" \
        -ex "thread apply all bt 40" 2>&1 | grep -v '^\[New LWP\|^\[Thread debugging\|^Using host libthread_db\|No such file or directory\.$'
    elif command -v eu-stack >/dev/null; then
      timeout -k 10 120 eu-stack -p "$pid" 2>&1
    else
      echo "(neither gdb nor eu-stack is installed: no stacks)"
    fi
  done
  echo "*** Time limit: ${name} killed after ${limit} s."
} >&2
kill -KILL "${processes[@]}" 2>/dev/null
wait "$command" 2>/dev/null
exit 124
