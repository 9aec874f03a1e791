#!/usr/bin/env bash
# Keys and clicks given to the real program on a real X server with a window manager act
# exactly in the order they were typed, at every speed: Xvfb, openbox and the program from the
# build, keys and clicks sent by xdotool at 40, 15, 5, 1 and 0 ms a key, ten tries each, every
# try exact. The program starts on a drawing and takes typed points without a click; the value
# input takes a circle's centre "120,80" and radius "10", a click or a shortcut right after a
# value's Enter acts after it, caret keys in the burst that opens the note text edit what was
# typed; in a MILL run the start dialog, the tool number ("38", the 12 mm end mill; "3" would
# be a 3 mm drill), the depth, the tool-condition and process dialogs (Tab moves to the H field
# and selects it, "77" replaces it) and the points of a mouse mill and of drilled holes. The
# entities are read back from the drawing saved with Ctrl+S, the tools and depths from the
# run's NC work file. Keys typed while a separate dialog window opens can be lost or re-ordered
# between the X server, the window manager and the dialog ("120,80" coming out as "10,80", "38"
# as "3", H77 as H3877), which is why every dialog a step opens is shown inside the main window.
#
# Usage: typing_x_test.sh ORVEL REPLAY
# Needs Xvfb, openbox and xdotool (scripts/install-deps.sh installs them): without them the
# test fails under CI (CI set) and is skipped (exit 77) for a developer.
set -uo pipefail
orvel="$1"
replay="$2"

source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
need_x_tools
start_x
# The program with the sample MILL post chosen, on an empty drawing.
new_drawing "$work/TYPED.DG4"
start_program $'[CAM]\r\nMillPostDef=SAMPLE.MIL\r\n' "$work/TYPED.DG4"

delays=(40 15 5 1 0)
tries=10

# --- Start-up: the drawing has the keyboard ----------------------------------------------
# The Point page's command asks "点座標入力して下さい。"; points typed at once, without a click.
xdotool key --delay 0 $(for ((t = 0; t < tries; ++t)); do echo 1 0 comma 2 0 Return; done)
for ((t = 0; t < tries; ++t)); do expected+=("expect-entity point 10 20"); done
check_saved "points typed at the start"
echo "start-up: $tries points typed at 0 ms without a click"

# --- The value input: a circle at "120,80" of radius "10", ten a speed --------------------
click_tab 2
click_button Circle1
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    xdotool key --delay "$delay" 1 2 0 comma 8 0 Return 1 0 Return
    expected+=("expect-entity circle 120 80 10")
  done
  check_saved "circles typed at $delay ms a key"
  echo "value input at $delay ms a key: $tries circles of radius 10 at (120,80)"
done

# --- A click right after a value's Enter ----------------------------------------------
# The centre typed, then at once (or 5 ms later) a right click on the drawing: the circle has
# the typed centre and passes through the click.
xdotool mousemove --sync $(drawing_point)
for pause in 0 0.005; do
  for ((t = 0; t < tries; ++t)); do
    if [ "$pause" = 0 ]; then xdotool key --delay 0 1 2 0 comma 8 0 Return click 3
    else xdotool key --delay 0 1 2 0 comma 8 0 Return sleep "$pause" click 3; fi
    expected+=("expect-entity circle 120 80")
  done
  check_saved "a click on the drawing $pause s after the centre's Enter"
  echo "a click on the drawing $pause s after Enter: $tries circles at the typed centre"
done
# The centre typed, then at once a click on the 3点円 button: that command starts afresh and
# takes the three points typed after it.
three="$(centre Circle4)" || exit 1
for pause in 0 0.005; do
  for ((t = 0; t < tries; ++t)); do
    click_button Circle1
    xdotool mousemove --sync $three
    if [ "$pause" = 0 ]; then xdotool key --delay 0 1 2 0 comma 8 0 Return click 1
    else xdotool key --delay 0 1 2 0 comma 8 0 Return sleep "$pause" click 1; fi
    xdotool key --delay 0 0 comma 0 Return 2 0 comma 0 Return 1 0 comma 1 0 Return
    expected+=("expect-entity circle 10 0 10")
  done
  check_saved "a click on 3点円 $pause s after the centre's Enter"
  echo "a click on a command button $pause s after Enter: $tries three-point circles as typed"
done

# --- Shortcuts right after a value's Enter --------------------------------------------
# Each circle is saved by the Ctrl+S typed with it.
click_button Circle1
for ((t = 0; t < tries; ++t)); do
  xdotool key --delay 0 1 2 0 comma 8 0 Return 1 0 Return ctrl+s
  expected+=("expect-entity circle 120 80 10")
  wait_for 30 saved_drawing || fail "Ctrl+S typed at once after a circle, try $t: $(check_failures)"
done
echo "Ctrl+S at 0 ms after a value: $tries circles saved each with its own Ctrl+S"
# The point (30,40) is undone by the Ctrl+Z typed at once after it (an undone point leaves the
# drawing), and the point typed after that stays.
click_tab 0
click_button Point1
for ((t = 0; t < tries; ++t)); do
  xdotool key --delay 0 3 0 comma 4 0 Return ctrl+z 5 0 comma 6 0 Return
  expected+=("expect-entity point 50 60")
done
check_saved "Ctrl+Z typed at once after a point"
echo "Ctrl+Z at 0 ms after a value: $tries points undone, $tries typed after them kept"

# --- Caret keys in the burst that opens the value input --------------------------------
# The note's text "ABC", Home, "X": the note says "XABC".
click_tab 5
click_button Text1
for ((t = 0; t < tries; ++t)); do
  xdotool key --delay 0 1 0 comma 1 0 Return A B C Home X Return
  expected+=("expect-text 4 XABC")
done
check_saved "caret keys typed in the opening burst"
echo "caret keys at 0 ms in the burst that opens the value input: $tries notes XABC"

# --- The MILL run: the start dialog, the tool number, the tool-condition dialog ------------
# The start dialog's thickness (two Tabs from the post's name) and the machining origin, typed
# at once after the click.
click_tab 11
click_button MillGoBtn
xdotool key --delay 0 Tab Tab 2 0 Return 0 comma 0 Return
click_button MouseMillBtn
nc="$work/home/WORK/NCDATA.OUT"
operations=0
# A work-file line starts with its operation's number (three digits from 000) and five more
# digits; an operation is written whole at its End.
written() { grep -oE '^[0-9]{8}' "$nc" 2>/dev/null | cut -c1-3 | sort -u | wc -l; }
milled() { [ "$(written)" -ge "$operations" ]; }
# operate WHAT DELAY KEY...: the keys typed at DELAY ms a key, ten times, each an operation.
operate() {
  local what="$1" delay="$2"
  shift 2
  for ((t = 0; t < tries; ++t)); do
    xdotool key --delay "$delay" "$@"
    operations=$((operations + 1))
  done
  wait_for 30 milled || fail "$what at $delay ms a key: only $(written) of $operations operations were written"
  echo "$what at $delay ms a key: $tries operations written"
}
# Each try: tool 38, depth 5, the tool-condition dialog's OK, the points (0,0) and (50,0), End.
for delay in "${delays[@]}"; do
  operate "tool number" "$delay" 3 8 Return 5 Return Return 0 comma 0 Return 5 0 comma 0 Return End
done
plain=$operations
# In the tool-condition dialog Tab moves to the H field and selects it: "77" replaces it.
for delay in 15 0; do
  operate "Tab 7 7 in the tool-condition dialog" "$delay" \
    3 8 Return 5 Return Tab 7 7 Return 0 comma 0 Return 5 0 comma 0 Return End
done
milling=$operations
# Holes: the process M6, the depth 12, in the process dialog Tab to the first step's H and
# "77", the hole at (10,10), End.
click_button HandHoleBtn
for delay in 15 0; do
  operate "Tab 7 7 in the process dialog" "$delay" m 6 Return 1 2 Return Tab 7 7 Return 1 0 comma 1 0 Return End
done
# Every operation is exactly what was typed, and nothing else was written.
for ((op = 0; op < operations; ++op)); do
  key="$(printf '%03d' "$op")"
  lines="$(grep "^$key" "$nc" | tr -d '\r')"
  if [ "$op" -lt "$milling" ]; then
    h=38
    [ "$op" -ge "$plain" ] && h=77
    # Tool 38 (the 12 mm end mill) 5 deep from (0,0) to (50,0).
    grep -qE "^${key}[0-9]0037T038$" <<<"$lines" || fail "operation $op: not tool 38: $(head -1 <<<"$lines")"
    grep -q "{(T38 EMF-12 H$h)\$" <<<"$lines" || fail "operation $op: not H$h: $(grep '{(T' <<<"$lines")"
    grep -q '\$G01Z-5\.0F' <<<"$lines" || fail "operation $op: not 5 deep: $(grep 'G01Z' <<<"$lines")"
    grep -q '\$X50\.0Y0\.0F' <<<"$lines" || fail "operation $op: not to (50,0)"
  else
    # The spot drill of M6 with its length offset H77, at the hole typed.
    grep -q '(T01 SPOT-10 H77)$' <<<"$lines" || fail "operation $op: not H77: $(grep '(T' <<<"$lines" | head -2)"
    grep -qE 'G43Z[0-9.]+H77$' <<<"$lines" || fail "operation $op: no offset H77: $(grep 'G43' <<<"$lines" | head -2)"
    grep -q 'X10\.0Y10\.0' <<<"$lines" || fail "operation $op: not at (10,10)"
  fi
done
[ "$(written)" -eq "$operations" ] || fail "more operations than typed: $(written)"
echo "PASS: every key and click typed acted exactly, in its order"
