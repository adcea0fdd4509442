#!/usr/bin/env bash
# The real program's very first start in a fresh program folder, with auto-play asked for:
# the daily tip window opens by itself and the first tune of the default playlist plays.
set -euo pipefail
dist=$1
source "$(dirname "$0")/../support/program_on_display.sh"
fail() { echo "FAIL: $*"; echo "--- trace"; cat "$work/trace.txt" 2>/dev/null | head -60; exit 1; }

start_program_folder_and_display 121 160
printf '[Talvora]\r\nAutoPlayMusic=1\r\n' >"$work/talvora.ini"
first_tune=$(ls "$work/music" | sort | head -n 1)
[ -n "$first_tune" ] || fail "no tunes in the music folder"

(cd "$work" && exec env TALVORA_TRACE=$work/trace.txt "$work/talvora") >"$work/out.txt" 2>&1 &
program=$!
pids+=($program)

trace=$work/trace.txt
for _ in $(seq 300); do
  grep -q -P '^\d+\tmusic\tplay\t' "$trace" 2>/dev/null && grep -q -P '^\d+\twindow\topen\tTEveryDayTip$' "$trace" && break
  kill -0 "$program" 2>/dev/null || fail "the program ended early: $(cat "$work/out.txt")"
  sleep 0.1
done
[ "$(grep -m1 -P '^\d+\tmusic\tplay\t' "$trace" | cut -f4)" = "$first_tune" ] || fail "the first tune $first_tune did not play"
grep -q -P '^\d+\twindow\topen\tTEveryDayTip$' "$trace" || fail "the tip window did not open"
tip=$(find_window '"每日一贴"')
[ -n "$tip" ] || fail "no tip window on the screen"
echo "1 passed, 0 failed"
