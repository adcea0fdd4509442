# Sourced by the end-to-end scripts: a fresh copy of the program folder in $work (no settings
# file) and a virtual X display of its own in $display, both removed when the script ends.
# Needs $dist (the built program folder) and FIRST LAST, the display numbers to try.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

start_program_folder_and_display() { # FIRST LAST
  cp -a "$dist/." "$work/"
  rm -f "$work/talvora.ini"
  mkdir -m 700 "$work/run"
  display=""
  for n in $(seq "$1" "$2"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || fail "no free X display"
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  unset QT_QPA_PLATFORM
  export DISPLAY=$display XDG_RUNTIME_DIR=$work/run LANG=zh_CN.UTF-8
}

# Prints the id of a visible window whose title (_NET_WM_NAME) contains TEXT, among the windows
# whose name matches PATTERN (default: all), waiting up to 5 s; prints nothing when none comes.
find_window() { # TEXT [PATTERN]
  local found=""
  for _ in $(seq 50); do
    for candidate in $(xdotool search --onlyvisible --name "${2:-.}" 2>/dev/null || true); do
      LC_ALL=C.UTF-8 xprop -id "$candidate" _NET_WM_NAME | grep -q "$1" && found=$candidate
    done
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}
