# The session the X-server tests drive, sourced by each of them: the tools checked, Xvfb on a
# display of its own, openbox managing it, the program from the build in a program folder of
# the test's own, and the helpers that find tabs, buttons and the drawing in the layout file
# the program writes (ORVEL_TEST_LAYOUT) and read the saved drawing back with replay.
#
# The sourcing script sets orvel and replay (the programs) and calls need_x_tools, start_x,
# then start_program INI_TEXT DRAWING.

# Without Xvfb, openbox or xdotool the test fails under CI (CI set) and is skipped (exit 77)
# for a developer.
need_x_tools() {
  local missing=() tool
  for tool in Xvfb openbox xdotool; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "missing: ${missing[*]} (packages xvfb, openbox, xdotool; scripts/install-deps.sh installs them)"
  [ -n "${CI:-}" ] && exit 1
  echo "skipped"
  exit 77
}

# The test's folder goes at the end, unless XKEEP is set (to look at what a failed run left).
work="$(mktemp -d)"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -n "${XKEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
# Said on stderr, so that a failure inside $(...) is seen too.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits until the command succeeds, at most SECONDS seconds.
wait_for() {
  local seconds="$1"
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -ge "$deadline" ] && return 1
    sleep 0.05
  done
}
nonempty() { [ -s "$1" ]; }

# The X server on a display it chooses itself (-displayfd: never one in use), and openbox,
# which runs its startup command once it manages the screen.
start_x() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  wait_for 20 nonempty "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  export HOME="$work"
  openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 20 test -e "$work/wm-ready" || fail "openbox did not start: $(cat "$work/openbox.log")"
}

# post_with_switches SAMPLE NAME OFFSET...: the sample post file SAMPLE in the program's POST
# folder as NAME, with the switch byte at each OFFSET set (1).
post_with_switches() {
  local sample="$1" post="$work/home/POST/$2" offset
  shift 2
  [ -s "$sample" ] || fail "no sample post at $sample"
  mkdir -p "$work/home/POST"
  cp "$sample" "$post"
  for offset in "$@"; do
    printf '\001' | dd of="$post" bs=1 seek="$offset" conv=notrunc status=none
  done
}

# new_drawing PATH: an empty drawing saved at PATH.
new_drawing() {
  printf 'save %s\n' "$1" >"$work/new.rpl"
  "$replay" --home "$work/replay" "$work/new.rpl" >/dev/null || fail "no empty drawing at $1"
}

# start_program INI_TEXT DRAWING: the program with its folder $work/home (its settings file
# holding INI_TEXT; files the test put there first are kept), showing DRAWING, active and
# wide enough for every command page's tab. Sets orvel_pid, window, layout and drawing.
start_program() {
  mkdir -p "$work/home"
  printf '%s' "$1" >"$work/home/Orvel6.ini"
  drawing="$2"
  layout="$work/layout"
  ORVEL_HOME="$work/home" ORVEL_TEST_LAYOUT="$layout" QT_QPA_PLATFORM=xcb "$orvel" "$drawing" \
    >"$work/orvel.log" 2>&1 &
  orvel_pid=$!
  pids+=($orvel_pid)
  window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$orvel_pid" | head -1)"
  [ -n "$window" ] || fail "the program shows no window: $(cat "$work/orvel.log")"
  # The window manager activates the window; nothing is clicked before the first points.
  xdotool windowactivate --sync "$window"
  xdotool windowsize --sync "$window" 1260 900
  wait_for 20 tab_fits || fail "the MILL tab does not show: $(cat "$layout" 2>/dev/null)"
  wait_for 20 drawing_shown || fail "the drawing does not show: $(cat "$layout" 2>/dev/null)"
}
tab_fits() {
  local x w
  read -r _ _ x _ w _ < <(grep '^tab 11 ' "$layout" 2>/dev/null) || return 1
  [ $((x + w)) -le 1260 ] && [ "$x" -gt 0 ]
}
drawing_shown() { grep -q '^drawing ' "$layout" 2>/dev/null; }

click_at() { xdotool mousemove --sync "$1" "$2" click 1; }
click_tab() {
  local x y w h
  read -r _ _ x y w h < <(grep "^tab $1 " "$layout")
  click_at $((x + w / 2)) $((y + h / 2))
}
# button NAME: waits until the page shows it enabled; then centre prints its centre, and
# click_button clicks it.
button_enabled() { grep -q "^button $1 1 " "$layout"; }
centre() {
  local x y w h
  wait_for 20 button_enabled "$1" || fail "no enabled button $1: $(cat "$layout")"
  read -r _ _ _ x y w h < <(grep "^button $1 " "$layout")
  echo "$((x + w / 2)) $((y + h / 2))"
}
click_button() {
  local at
  at="$(centre "$1")" || exit 1
  click_at $at
}
# A point of the drawing near its top-left corner, far from the points typed.
drawing_point() {
  local x y
  read -r _ x y _ _ < <(grep '^drawing ' "$layout")
  echo "$((x + 12)) $((y + 12))"
}

# What the saved drawing must hold, entity by entity: replay expectations without the entity's
# number ("expect-entity circle 120 80 10").
expected=()
# saved_drawing [FILE]: FILE (the drawing shown first when none is named) holds what is expected.
saved_drawing() {
  local i word rest
  {
    echo "expect-count ${#expected[@]}"
    for ((i = 0; i < ${#expected[@]}; ++i)); do
      read -r word rest <<<"${expected[i]}"
      echo "$word $i $rest"
    done
  } >"$work/check.rpl"
  "$replay" --home "$work/replay" "$work/check.rpl" "${1:-$drawing}" >"$work/check.out" 2>&1
}
# What replay found wrong in the last check.
check_failures() { grep -v '^[0-9]*: expect' "$work/check.out" | head -5; }
# check_saved WHAT: Ctrl+S, then the saved drawing holds what is expected.
check_saved() {
  xdotool key ctrl+s
  wait_for 30 saved_drawing || fail "$1: $(check_failures)"
}
