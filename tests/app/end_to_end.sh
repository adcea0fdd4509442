#!/usr/bin/env bash
# The real program in a fresh program folder on its own X display, with the trace on: the
# characters greet, A reads sentence 0, B reads sentence 1; the exit through the popup menu
# ends the process normally and writes the settings file in its key order.
set -euo pipefail
dist=$1
source "$(dirname "$0")/../support/program_on_display.sh"
fail() { echo "FAIL: $*"; echo "--- trace"; cat "$work/trace.txt" 2>/dev/null | head -60; exit 1; }

start_program_folder_and_display 80 120

(ulimit -c unlimited; cd "$work" && exec env TALVORA_TRACE=$work/trace.txt "$work/talvora") >"$work/out.txt" 2>&1 &
program=$!
pids+=($program)

# Until B has spoken its first sentence (1.5 s greeting, A's sentence, the 3 s pause).
for _ in $(seq 600); do
  grep -q -P '^\d+\tB\tspeak\t' "$work/trace.txt" 2>/dev/null && break
  kill -0 "$program" 2>/dev/null || fail "the program ended early: $(cat "$work/out.txt")"
  sleep 0.1
done

trace=$work/trace.txt
first_speak=$(grep -n -m1 -P '\tspeak\t' "$trace" | cut -d: -f1)
[ "$(sed -n "${first_speak}p" "$trace" | cut -f2)" = A ] || fail "sentence 0 is not A's"
# Both characters greet before A's sentence starts.
a_speech_start=$(grep -n -m1 -P '^\d+\tA\tstart\tspeak$' "$trace" | cut -d: -f1)
[ -n "$a_speech_start" ] || fail "A's speech never started"
head -n "$a_speech_start" "$trace" | grep -q -P '\tA\tplay\t' || fail "A did not greet first"
head -n "$a_speech_start" "$trace" | grep -q -P '\tB\tplay\t' || fail "B did not greet first"
# A's sentence, then B's; each shown on the bar as it is spoken.
sentence0=$(grep -m1 -P '\tA\tspeak\t' "$trace" | cut -f4 | sed 's/^\\Spd=[0-9]*\\ //')
sentence1=$(grep -m1 -P '\tB\tspeak\t' "$trace" | cut -f4 | sed 's/^\\Spd=[0-9]*\\ //')
[ -n "$sentence0" ] && [ -n "$sentence1" ] && [ "$sentence0" != "$sentence1" ] || fail "two different sentences"
bar_texts=$(grep -P '\tbar\ttext\t' "$trace" | cut -f4)
[ "$(echo "$bar_texts" | sed -n 1p)" = "$sentence0" ] || fail "the bar did not show sentence 0"
[ "$(echo "$bar_texts" | sed -n 2p)" = "$sentence1" ] || fail "the bar did not show sentence 1"
a_complete=$(grep -n -m1 -P '^\d+\tA\tcomplete\tspeak$' "$trace" | cut -d: -f1)
b_speak=$(grep -n -m1 -P '\tB\tspeak\t' "$trace" | cut -d: -f1)
[ "$a_complete" -lt "$b_speak" ] || fail "B spoke before A had finished"

# Exit through the popup menu: right click on the bar, then the menu's X accelerator.
window=""
for candidate in $(xdotool search --onlyvisible --name '^Talvora'); do
  LC_ALL=C.UTF-8 xprop -id "$candidate" _NET_WM_NAME | grep -q '"Talvora 单词条"' && window=$candidate
done
[ -n "$window" ] || fail "no word bar window"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
sleep 1
xdotool key x
status=0
for _ in $(seq 150); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "the program did not end through the menu"
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f "$work/talvora.ini" ] || fail "no settings file after the exit"
head -n 3 "$work/talvora.ini" | tr -d '\r' | paste -sd' ' | grep -q '^\[Talvora\] NFaceIndex=4 FirstRun=0$' \
  || fail "settings file order: $(head -n 3 "$work/talvora.ini")"
echo "1 passed, 0 failed"
