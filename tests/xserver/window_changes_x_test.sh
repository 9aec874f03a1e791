#!/usr/bin/env bash
# An open question keeps the keyboard through what the window system does to the main window,
# at 40, 5 and 0 ms a key under a real X server with a window manager (Xvfb, openbox, xdotool):
# - minimised and restored while the discard question, the file-open dialog, the value input,
#   the CUT post editor or a script's InputFloat query is open, the keys typed at once after
#   the restore answer the question, and the keys after the answer act on the drawing;
# - a second start of the program with a drawing's path while the discard question or a
#   script's query is open: the question keeps the keys and is answered by them, the running
#   script draws its line, and the drawing handed over opens once the question is answered and
#   the script has ended, the active window from then on, its caption its path; the point typed
#   at once after the discard question's Esc is that drawing's;
# - a second start with a path that does not exist: the message saying so closes with Enter
#   or Esc, the drawing that was active stays active and gets the point typed at once after it
#   (with a question open, the message comes once the question is answered).
#
# Usage: window_changes_x_test.sh ORVEL REPLAY
# Needs Xvfb, openbox and xdotool (scripts/install-deps.sh installs them): without them the
# test fails under CI (CI set) and is skipped (exit 77) for a developer.
set -uo pipefail
orvel="$1"
replay="$2"

source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
need_x_tools
start_x
new_drawing "$work/MAIN.DG4"
# The quick-tool panel at its narrowest: the CUT page's last button, the post editor, shows on
# the screen also in the wider Japanese font.
start_program $'[CONFIG]\r\nToolPanelWidth=10\r\n[CAM]\r\nCutPostDef=SAMPLE.CUT\r\n' "$work/MAIN.DG4"
main="$drawing"

delays=(40 5 0)
tries=2

question_shown() { grep -q '^dialog ' "$layout"; }
question_gone() { ! question_shown && drawing_shown; }
# wait_question WHAT: an in-window question shows.
wait_question() { wait_for 10 question_shown || fail "$1: no question shows: $(cat "$layout")"; }
# The window minimised and, a moment later (the window system has taken it off the screen),
# restored as a user does from the task bar; the keys typed next go without a pause, once the
# X server gives the window the keyboard (the window manager may name it active before it
# does, and keys typed then reach no window of the program).
minimise_restore() {
  place="$(window_place)"
  xdotool windowminimize --sync "$window"
  sleep 0.3
  xdotool windowactivate --sync "$window"
  wait_for 10 has_keyboard || fail "the restored window did not get the keyboard: $(xdotool getwindowfocus -f)"
}
has_keyboard() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$window" ]; }
# The window manager draws the restore moving the window back to its place; clicks wait for it.
window_place() { xdotool getwindowgeometry --shell "$window" | grep -E '^[XY]=' | tr '\n' ' '; }
in_place() { [ "$(window_place)" = "$place" ]; }
back_in_place() { wait_for 10 in_place || fail "$1: the window did not come back to its place: $(window_place)"; }
# The caption of the active drawing window, as the layout report gives it.
active_caption() { sed -n 's/^caption //p' "$layout"; }
caption_is() { [ "$(active_caption)" = "$1" ]; }
# second_start PATH: the program started again with PATH; it hands the path to the running
# program and ends.
second_start() {
  ORVEL_HOME="$work/home" QT_QPA_PLATFORM=xcb timeout 30 "$orvel" "$1" >"$work/second.log" 2>&1 ||
    fail "the second start with $1 did not end well: $(cat "$work/second.log")"
}
# check_drawing WHAT FILE ENTITY...: Ctrl+S, then FILE holds exactly the entities.
check_drawing() {
  local what="$1" file="$2"
  shift 2
  expected=("$@")
  xdotool key ctrl+s
  wait_for 30 saved_drawing "$file" || fail "$what: $(check_failures)"
}
# A point makes the drawing modified; 閉じる (Alt+F, C) then asks whether to discard it.
ask_close() {
  xdotool key alt+f sleep 0.3 key c
  wait_for 10 question_shown || fail "$1: 閉じる of the modified drawing asked nothing: $(cat "$layout")"
}
close_saved() {
  xdotool key alt+f sleep 0.3 key c
  wait_for 10 eval 'caption_is "$main"' || fail "$1: $main is not active again: $(cat "$layout")"
}
printf '%s\r\n' 'var a, b, c: Double;' 'begin' "  if not InputFloat('A', a) then Exit;" \
  "  if not InputFloat('B', b) then Exit;" "  if not InputFloat('C', c) then Exit;" \
  '  Line(a, b, c, 0);' 'end.' >"$work/home/Script/QLINE.PAS"
# start_script: QLINE.PAS read (its name typed into the file dialog at a steady pace) and run;
# its first query open.
start_script() {
  click_tab 9
  click_button ScriptLoadBtn
  xdotool sleep 0.5 type --delay 20 "QLINE.PAS"
  xdotool key Return sleep 0.5
  click_button ScriptRunBtn
  wait_question "$1"
}
point_command() {
  click_tab 0
  click_button Point1
}

# --- Minimised and restored with a question open -----------------------------------------
points=()
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    what="the discard question restored, at $delay ms a key, try $t"
    xdotool key --delay "$delay" 1 0 comma 2 0 Return
    ask_close "$what"
    minimise_restore
    xdotool key --delay "$delay" Escape 1 2 3 comma 4 5 Return
    back_in_place "$what"
    points+=("expect-entity point 10 20" "expect-entity point 123 45")
    wait_for 10 question_gone || fail "$what: the question or the drawing's window: $(cat "$layout")"

    what="the file-open dialog restored, at $delay ms a key, try $t"
    xdotool key alt+f sleep 0.3 key o
    wait_question "$what"
    minimise_restore
    xdotool key --delay "$delay" Escape 3 3 comma 4 4 Return
    back_in_place "$what"
    points+=("expect-entity point 33 44")
    wait_for 10 question_gone || fail "$what: the dialog or the drawing's window: $(cat "$layout")"

    what="the value input restored, at $delay ms a key, try $t"
    xdotool key --delay "$delay" 5 comma
    wait_question "$what"
    minimise_restore
    xdotool key --delay "$delay" 6 Return
    back_in_place "$what"
    points+=("expect-entity point 5 6")
    wait_for 10 question_gone || fail "$what: the value input or the drawing's window: $(cat "$layout")"
  done
  check_drawing "the discard question, the file dialog and the value input restored at $delay ms a key" \
    "$main" "${points[@]}"
  echo "restored with the discard question, the file dialog, the value input open at $delay ms a key: $tries tries each exact"
done

for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    what="the CUT post editor restored, at $delay ms a key, try $t"
    click_tab 10
    click_button CutPostEditBtn
    wait_question "$what"
    minimise_restore
    xdotool key --delay "$delay" Escape
    back_in_place "$what"
    wait_for 10 question_gone || fail "$what: Esc left the post editor open: $(cat "$layout")"
    point_command
    xdotool key --delay "$delay" 4 4 comma 5 5 Return
    points+=("expect-entity point 44 55")

    what="a script's query restored, at $delay ms a key, try $t"
    start_script "$what"
    minimise_restore
    xdotool key --delay "$delay" 1 1 1 Return 2 2 2 Return 3 3 3 Return
    back_in_place "$what"
    points+=("expect-entity line 111 222 333 0")
    wait_for 10 question_gone || fail "$what: a query or the drawing's window: $(cat "$layout")"
  done
  check_drawing "the post editor and a script's query restored at $delay ms a key" "$main" "${points[@]}"
  echo "restored with the post editor, a script's query open at $delay ms a key: $tries tries each exact"
done

# --- A second start while a question is open ---------------------------------------------
point_command
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    what="a second start during the discard question, at $delay ms a key, try $t"
    second="$work/SECOND_${delay}_$t.DG4"
    new_drawing "$second"
    xdotool key --delay "$delay" 1 0 comma 2 0 Return
    points+=("expect-entity point 10 20")
    ask_close "$what"
    second_start "$second"
    xdotool key --delay "$delay" Escape 1 2 3 comma 4 5 Return
    wait_for 10 eval 'question_gone && caption_is "$second"' ||
      fail "$what: the handed-over drawing is not the active window: $(cat "$layout")"
    check_drawing "$what" "$second" "expect-entity point 123 45"
    close_saved "$what"
    check_drawing "$what" "$main" "${points[@]}"

    what="a second start during a script's query, at $delay ms a key, try $t"
    second="$work/SCRIPT_${delay}_$t.DG4"
    new_drawing "$second"
    start_script "$what"
    second_start "$second"
    xdotool key --delay "$delay" 1 1 1 Return 2 2 2 Return 3 3 3 Return
    points+=("expect-entity line 111 222 333 0")
    wait_for 10 eval 'question_gone && caption_is "$second"' ||
      fail "$what: the handed-over drawing is not the active window: $(cat "$layout")"
    close_saved "$what"
    check_drawing "$what" "$main" "${points[@]}"
    point_command
  done
  echo "a second start during the discard question, a script's query at $delay ms a key: $tries tries each exact"
done

# --- A second start with a path that does not exist ---------------------------------------
# Another drawing is open over the first and active: it stays active after the message.
other="$work/OTHER.DG4"
new_drawing "$other"
second_start "$other"
wait_for 10 eval 'caption_is "$other"' || fail "the second drawing did not open: $(cat "$layout")"
point_command
others=()
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    for key in Return Escape; do
      what="a second start with a missing path, $key at $delay ms a key, try $t"
      second_start "$work/MISSING.DG4"
      wait_question "$what"
      xdotool key --delay "$delay" "$key" 2 1 comma 4 3 Return
      others+=("expect-entity point 21 43")
      wait_for 10 question_gone || fail "$what: the message is still open: $(cat "$layout")"
      caption_is "$other" || fail "$what: the active drawing is not $other: $(cat "$layout")"
    done
    what="a second start with a missing path during the discard question, at $delay ms a key, try $t"
    xdotool key --delay "$delay" 1 0 comma 2 0 Return
    others+=("expect-entity point 10 20")
    ask_close "$what"
    second_start "$work/MISSING.DG4"
    xdotool key --delay "$delay" Escape Return 6 5 comma 4 3 Return
    others+=("expect-entity point 65 43")
    wait_for 10 question_gone || fail "$what: a question is still open: $(cat "$layout")"
    caption_is "$other" || fail "$what: the active drawing is not $other: $(cat "$layout")"
  done
  check_drawing "a second start with a missing path at $delay ms a key" "$other" "${others[@]}"
  echo "a second start with a missing path at $delay ms a key: $tries tries of Enter, Esc and during a question exact"
done
echo "PASS: the open question kept the keys through the window's changes, and the keys after it acted in turn"
