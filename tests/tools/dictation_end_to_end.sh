#!/usr/bin/env bash
# The dictation as a learner meets it: `talvora --open dictation` on its own X display, the
# first sentence typed into the answer box (the trace says which), scored right without a
# click; then a logout (SIGTERM) ends the program normally.
set -euo pipefail
dist=$1
source "$(dirname "$0")/../support/program_on_display.sh"
fail() { echo "FAIL: $*"; echo "--- trace"; cat "$work/trace.txt" 2>/dev/null | tail -30; exit 1; }
wait_for() { # PATTERN: until the trace holds a line matching it
  for _ in $(seq 300); do
    grep -q -P "$1" "$work/trace.txt" 2>/dev/null && return 0
    kill -0 "$program" 2>/dev/null || fail "the program ended early: $(cat "$work/out.txt")"
    sleep 0.1
  done
  fail "no trace line like $1"
}

start_program_folder_and_display 121 160
(cd "$work" && exec env TALVORA_TRACE=$work/trace.txt "$work/talvora" --open dictation) >"$work/out.txt" 2>&1 &
program=$!
pids+=($program)

wait_for '\twindow\topen\tTForm5$'
wait_for '\tdictation\tquestion\t0 '
sentence=$(grep -m1 -P '\tdictation\tquestion\t0 ' "$work/trace.txt" | cut -f4 | cut -d' ' -f2-)
window=$(find_window '听写句子' '^Talvora')
[ -n "$window" ] || fail "no dictation window"
# xdotool types characters outside the keymap by remapping a spare key for each one; on a busy
# machine a character can be lost in between, so a miss is cleared and typed once more.
scored=""
for attempt in 1 2; do
  xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool key ctrl+a BackSpace
  LC_ALL=C.UTF-8 xdotool type --delay 120 "$sentence"
  for _ in $(seq 100); do
    grep -q -P '\tdictation\tright\t' "$work/trace.txt" && { scored=1; break; }
    sleep 0.1
  done
  [ -n "$scored" ] && break
done
[ -n "$scored" ] || fail "the typed sentence was not scored right"

kill -TERM "$program"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
grep -q -P '\twindow\tclose\tTForm5$' "$work/trace.txt" || fail "the dictation window did not close"
[ -f "$work/talvora.ini" ] || fail "no settings file after SIGTERM"
echo "1 passed, 0 failed"
