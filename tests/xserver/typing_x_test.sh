#!/usr/bin/env bash
# Keys typed into the real program on a real X server with a window manager arrive whole and
# in order at every speed: Xvfb, openbox and the program from the build, keys typed with
# xdotool at 40, 15, 5, 1 and 0 ms a key, ten tries each, into the value input (a circle's
# centre "120,80" and its radius "10") and, in a MILL run, into the tool number ("38", the
# 12 mm end mill; "3" would be a 3 mm drill), the depth, the tool-condition dialog and the
# points of a mouse mill. Every try must give exactly the value typed: the circles are read
# back from the drawing saved with Ctrl+S, the tools and depths from the run's NC work file.
# Keys typed while a dialog opened used to be lost between the X server, the window manager
# and the dialog ("120,80" came out as "10,80", "38" as "3").
#
# Usage: typing_x_test.sh ORVEL REPLAY
# Needs Xvfb, openbox and xdotool (scripts/install-deps.sh installs them): without them the
# test fails under CI (CI set) and is skipped (exit 77) for a developer.
set -uo pipefail
orvel="$1"
replay="$2"

missing=()
for tool in Xvfb openbox xdotool; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if [ ${#missing[@]} -ne 0 ]; then
  echo "missing: ${missing[*]} (packages xvfb, openbox, xdotool; scripts/install-deps.sh installs them)"
  [ -n "${CI:-}" ] && exit 1
  echo "skipped"
  exit 77
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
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

# The X server on a display it chooses itself (-displayfd: never one in use).
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 20 nonempty "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# openbox runs its startup command once it manages the screen.
export HOME="$work"
openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 test -e "$work/wm-ready" || fail "openbox did not start: $(cat "$work/openbox.log")"

# The program with a folder of its own, the sample MILL post chosen, and an empty drawing.
mkdir -p "$work/home"
printf '[CAM]\r\nMillPostDef=SAMPLE.MIL\r\n' >"$work/home/Orvel6.ini"
drawing="$work/TYPED.DG4"
printf 'save %s\n' "$drawing" >"$work/new.rpl"
"$replay" --home "$work/replay" "$work/new.rpl" >/dev/null || fail "no empty drawing"
layout="$work/layout"
ORVEL_HOME="$work/home" ORVEL_TEST_LAYOUT="$layout" QT_QPA_PLATFORM=xcb "$orvel" "$drawing" \
  >"$work/orvel.log" 2>&1 &
orvel_pid=$!
pids+=($orvel_pid)
window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$orvel_pid" | head -1)"
[ -n "$window" ] || fail "the program shows no window: $(cat "$work/orvel.log")"
xdotool windowactivate --sync "$window"
# Wide enough for every command page's tab.
xdotool windowsize --sync "$window" 1260 900
tab_fits() {
  local x w
  read -r _ _ x _ w _ < <(grep '^tab 11 ' "$layout" 2>/dev/null) || return 1
  [ $((x + w)) -le 1260 ] && [ "$x" -gt 0 ]
}
wait_for 20 tab_fits || fail "the MILL tab does not show: $(cat "$layout" 2>/dev/null)"

click_at() { xdotool mousemove --sync "$1" "$2" click 1; }
click_tab() {
  local x y w h
  read -r _ _ x y w h < <(grep "^tab $1 " "$layout")
  click_at $((x + w / 2)) $((y + h / 2))
}
# button NAME: waits until the page shows it enabled, then clicks it.
button_enabled() { grep -q "^button $1 1 " "$layout"; }
click_button() {
  local x y w h
  wait_for 20 button_enabled "$1" || fail "no enabled button $1: $(cat "$layout")"
  read -r _ _ _ x y w h < <(grep "^button $1 " "$layout")
  click_at $((x + w / 2)) $((y + h / 2))
}

delays=(40 15 5 1 0)
tries=10

# --- The value input: a circle at "120,80" of radius "10", ten a speed --------------------
click_tab 2
click_button Circle1
circles=0
saved_circles() {
  # The drawing saved with Ctrl+S holds exactly the circles typed so far, each as typed.
  {
    echo "expect-count $circles"
    for ((i = 0; i < circles; ++i)); do echo "expect-entity $i circle 120 80 10"; done
  } >"$work/circles.rpl"
  "$replay" --home "$work/replay" "$work/circles.rpl" "$drawing" >"$work/circles.out" 2>&1
}
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    xdotool key --delay "$delay" 1 2 0 comma 8 0 Return 1 0 Return
    circles=$((circles + 1))
  done
  xdotool key ctrl+s
  wait_for 30 saved_circles ||
    fail "circles typed at $delay ms a key: $(grep -v '^[0-9]*: expect' "$work/circles.out" | head -5)"
  echo "value input at $delay ms a key: $tries circles of radius 10 at (120,80)"
done

# --- The MILL tool number in a run ------------------------------------------------------
# The start dialog's thickness (two Tabs from the post's name) and the machining origin, typed
# at once after the click.
click_tab 11
click_button MillGoBtn
xdotool key --delay 0 Tab Tab 2 0 Return 0 comma 0 Return
click_button MouseMillBtn
nc="$work/home/WORK/NCDATA.OUT"
operations=0
# Each try: tool 38, depth 5, the tool-condition dialog's OK, the points (0,0) and (50,0), End.
milled() {
  [ "$(grep -cE '^[0-9]{8}T' "$nc" 2>/dev/null)" -ge "$operations" ]
}
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    xdotool key --delay "$delay" 3 8 Return 5 Return Return 0 comma 0 Return 5 0 comma 0 Return End
    operations=$((operations + 1))
  done
  wait_for 30 milled || fail "at $delay ms a key only $(grep -cE '^[0-9]{8}T' "$nc" 2>/dev/null) of $operations operations were written"
  echo "tool number at $delay ms a key: $tries operations written"
done
# Every operation took tool 38 (the 12 mm end mill) 5 deep from (0,0) to (50,0), and nothing else.
# A work-file line starts with the operation's number (three digits from 000) and a digit.
for ((op = 0; op < operations; ++op)); do
  key="$(printf '%03d' "$op")"
  lines="$(grep "^$key" "$nc" | tr -d '\r')"
  grep -qE "^${key}[0-9]0037T038$" <<<"$lines" || fail "operation $op: not tool 38: $(head -1 <<<"$lines")"
  grep -q '{(T38 EMF-12 H38)$' <<<"$lines" || fail "operation $op: $(grep '{(T' <<<"$lines")"
  grep -q '\$G01Z-5\.0F' <<<"$lines" || fail "operation $op: not 5 deep: $(grep 'G01Z' <<<"$lines")"
  grep -q '\$X50\.0Y0\.0F' <<<"$lines" || fail "operation $op: not to (50,0)"
done
[ "$(grep -cE '^[0-9]{8}T' "$nc")" -eq "$operations" ] || fail "more operations than typed"
echo "PASS: every value typed arrived exactly"
