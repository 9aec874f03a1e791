#!/usr/bin/env bash
# The questions a step or a menu command asks are answered inside the main window by the keys
# typed, and the keys typed after the answer act in their turn on what the answer left, at 40,
# 5 and 0 ms a key under a real X server with a window manager (Xvfb, openbox, xdotool):
# - the CUT start dialog, its editable post name holding the keyboard with its text selected:
#   Enter presses OK and "0,0" is the machining origin, the post name unchanged;
# - a CUT run whose post asks the compensation number at every approach: a circle picked,
#   "120,80" its start point, "D70" the number, then at once the circle picked again, "12,3"
#   and "D71": two operations in that order, each with its own number (a nested question once
#   wrote the second before the first);
# - the file-open dialog: a path typed (its completion list showing as it is typed), then Enter
#   and at once "11,22": the drawing opened gets the point (the keys the window system still
#   hands the closed completion list once went into the closed dialog, or were dropped with
#   its window);
# - Esc on the question 閉じる (Alt+F, C) asks of a modified drawing, seen open in the window,
#   then at once "123,45": the drawing stays and gets the point; Enter on it, then at once
#   "45,67": the drawing closes unsaved and the point goes to the drawing active after it;
#   Enter on the データベース圧縮 question, then at once "67,89": the point follows the packing;
# - a script's three InputFloat queries answered "111", "222", "333": the line it draws from
#   them (the time a box waited once ended the run's time slice right after its answer, and
#   the next box opened only after the keys typed on had gone to the drawing).
#
# Usage: questions_x_test.sh ORVEL REPLAY SAMPLE_CUT_POST
# Needs Xvfb, openbox and xdotool (scripts/install-deps.sh installs them): without them the
# test fails under CI (CI set) and is skipped (exit 77) for a developer.
set -uo pipefail
orvel="$1"
replay="$2"
sample_post="$3"

source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
need_x_tools
start_x

# The sample CUT post with compensation written (G41/G42 with the number) and the number asked
# at every approach: its switch bytes ParmOfset and ParmOfstNoIn set.
post_with_switches "$sample_post" OFSTNO.CUT 25042 25050
# The drawing of the CUT run: a circle at (120,80) of radius 50.
printf 'command Circle\ntype 120,80\ntype 50\nsave %s\n' "$work/CUT.DG4" >"$work/circle.rpl"
"$replay" --home "$work/replay" "$work/circle.rpl" >/dev/null || fail "no drawing of a circle"
start_program $'[CAM]\r\nCutPostDef=OFSTNO.CUT\r\n' "$work/CUT.DG4"
expected=("expect-entity circle 120 80 50")

delays=(40 5 0)
tries=3

# The view without pan (Shift+Home) shows (0,0) at the drawing's centre pixel. Its scale: a
# right click of the Point command (the first command) with Shift (no grid) 200 pixels right
# of the centre places the point (200/k, 0), read back from the saved drawing; Ctrl+Z takes it
# away. screen_of X Y then prints the pixel of the drawing's point (X,Y).
xdotool key shift+Home
read -r _ dx dy dw dh < <(grep '^drawing ' "$layout")
cx=$((dx + dw / 2))
cy=$((dy + dh / 2))
xdotool mousemove --sync $((cx + 199)) "$cy" keydown shift mousemove --sync $((cx + 200)) "$cy" click 3 keyup shift
expected+=("expect-entity point 0 0")
xdotool key ctrl+s
wait_for 30 eval 'saved_drawing; grep -q "value 1 of entity 1 is" "$work/check.out"' ||
  fail "no point placed by the right click: $(check_failures)"
mm="$(sed -n 's/.*value 1 of entity 1 is \([-0-9.]*\),.*/\1/p' "$work/check.out")"
awk -v mm="$mm" 'BEGIN { exit !(mm > 0) }' || fail "the right click 200 pixels right of (0,0) gave x $mm"
unset 'expected[1]'
xdotool key ctrl+z
check_saved "Ctrl+Z after the point placed to measure the view"
screen_of() {
  awk -v cx="$cx" -v cy="$cy" -v k="$(awk -v mm="$mm" 'BEGIN { print 200 / mm }')" -v px="$1" -v py="$2" \
    'BEGIN { printf "%d %d\n", cx + px * k, cy - py * k }'
}
on_circle="$(screen_of 120 30)"
read -r ox oy <<<"$on_circle"
[ "$ox" -gt "$dx" ] && [ "$ox" -lt $((dx + dw)) ] && [ "$oy" -gt "$dy" ] && [ "$oy" -lt $((dy + dh)) ] ||
  fail "the circle's point (120,30) is out of view at $on_circle ($mm mm for 200 pixels)"

# --- The CUT start dialog and the compensation numbers ------------------------------------
nc="$work/home/WORK/NCDATA.OUT"
# A work-file line starts with its operation's number (three digits from 000); an operation is
# written whole once its questions are answered. The sample post writes micrometres.
written() { grep -oE '^[0-9]{3}' "$nc" 2>/dev/null | sort -u | wc -l; }
two_written() { [ "$(written)" -ge 2 ]; }
operation() { grep "^$(printf '%03d' "$1")" "$nc" | tr -d '\r'; }
click_tab 10
letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    what="CUT at $delay ms a key, try $t"
    click_button CutGoBtn
    # The post name has the keyboard, its text selected: Enter is OK, then the origin.
    xdotool key --delay "$delay" Return 0 comma 0 Return
    click_button CutCloseBtn
    xdotool mousemove --sync $on_circle click 1
    xdotool key --delay "$delay" 1 2 0 comma 8 0 Return D 7 0 Return \
      click 1 key --delay "$delay" 1 2 comma 3 Return D 7 1 Return
    wait_for 20 two_written || fail "$what: $(written) of 2 operations written: $(cat "$nc" 2>/dev/null | head -20)"
    first="$(operation 0)"
    second="$(operation 1)"
    grep -qE 'G4[12]G01.*D70$' <<<"$first" || fail "$what: the first operation has no G41/G42 ...D70: $first"
    grep -q 'D71' <<<"$first" && fail "$what: the first operation has D71: $first"
    grep -qE 'G4[12]G01.*D71$' <<<"$second" || fail "$what: the second operation has no G41/G42 ...D71: $second"
    grep -q 'D70' <<<"$second" && fail "$what: the second operation has D70: $second"
    grep -q '^001G90G00X12000Y3000$' <<<"$second" || fail "$what: the second operation does not start at (12,3): $second"
    grep -q '^000G90G00X120000Y80000$' <<<"$first" || fail "$what: the first operation does not start at (120,80): $first"
    [ "$(written)" -eq 2 ] || fail "$what: $(written) operations written, 2 typed"
    # The run's end asks where the program goes (the NC folder); its head names the post the
    # start dialog kept. Each name starts with a letter of its own: the file dialog's completion
    # list, once it shows, takes every key typed after it.
    letter="${letters:0:1}"
    letters="${letters:1}"
    program="$work/home/NC/$letter.NC"
    click_button CutExitBtn
    xdotool sleep 0.3 type --delay "$delay" "$letter.NC"
    xdotool key Return
    wait_for 20 nonempty "$program" || fail "$what: the CUT program was not written to $program"
    grep -q '(POST=OFSTNO.CUT SS400)' "$program" || fail "$what: the program's post is not OFSTNO.CUT: $(grep POST= "$program")"
  done
  echo "CUT start dialog and compensation numbers at $delay ms a key: $tries runs of two operations as typed"
done

# --- The file-open dialog ---------------------------------------------------------------
# The file dialog's completion list, a window of its own, shows after the first "/" of a path;
# the keys typed on are the file name field's.
# The Point command runs in the CUT drawing's window; a window opened from it starts the same
# command. 開く (Alt+F, O), the drawing's path typed, then at once Enter and "11,22": the
# opened drawing gets the point, saved with Ctrl+S; 閉じる (Alt+F, C) closes it, asking nothing,
# and the CUT drawing is the active window again for the cases after this one (Ctrl+F4 closes
# no drawing window here).
click_tab 0
click_button Point1
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    opened="$work/OPEN_${delay}_$t.DG4"
    new_drawing "$opened"
    xdotool key alt+f sleep 0.3 key o sleep 0.5
    # The path at a steady pace (its completion list follows the folder as it is read); the
    # burst from its Enter on at the pace tried.
    xdotool type --delay 20 "$opened"
    xdotool sleep 0.3 key --delay "$delay" Return 1 1 comma 2 2 Return ctrl+s
    wait_for 30 eval 'expected=("expect-entity point 11 22"); saved_drawing "$opened"' ||
      fail "the drawing opened by typing its path at $delay ms a key, try $t: $(check_failures)"
    xdotool key alt+f sleep 0.3 key c
  done
  echo "the file-open dialog at $delay ms a key: $tries drawings opened by typing their path, each got (11,22)"
done

# --- Message boxes ----------------------------------------------------------------------
# A point makes the drawing modified; 閉じる (Alt+F, C) asks whether to discard it, the question
# open inside the main window (the layout names it); Esc cancels, and "123,45" typed at once is
# a point of the drawing that stayed, the question gone.
question_shown() { grep -q '^dialog QuestionBox ' "$layout"; }
question_gone() { ! question_shown && drawing_shown; }
ask_close() {
  xdotool key alt+f sleep 0.3 key c
  wait_for 10 question_shown || fail "$1: 閉じる of the modified drawing asked nothing: $(cat "$layout")"
}
expected=("expect-entity circle 120 80 50")
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    what="Esc on the discard question at $delay ms a key, try $t"
    xdotool key --delay "$delay" 1 0 comma 2 0 Return
    expected+=("expect-entity point 10 20")
    ask_close "$what"
    xdotool key --delay "$delay" Escape 1 2 3 comma 4 5 Return
    expected+=("expect-entity point 123 45")
    wait_for 10 question_gone || fail "$what: the question or the drawing's window: $(cat "$layout")"
  done
  check_saved "Esc on the discard question, then a point, at $delay ms a key"
  echo "Esc on the discard question at $delay ms a key: $tries drawings kept, each point typed after it stored"
done
# Enter on the question discards: a drawing opened over the CUT drawing (開く, its path typed),
# given a point, closes unsaved, and "45,67" typed at once is a point of the CUT drawing.
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    what="Enter on the discard question at $delay ms a key, try $t"
    discarded="$work/DISCARD_${delay}_$t.DG4"
    new_drawing "$discarded"
    before="$(cksum <"$discarded")"
    xdotool key alt+f sleep 0.3 key o sleep 0.5
    xdotool type --delay 20 "$discarded"
    xdotool sleep 0.3 key Return sleep 0.5
    xdotool key --delay "$delay" 9 comma 9 Return
    ask_close "$what"
    xdotool key --delay "$delay" Return 4 5 comma 6 7 Return
    expected+=("expect-entity point 45 67")
    wait_for 10 question_gone || fail "$what: the question or the drawing's window: $(cat "$layout")"
    [ "$(cksum <"$discarded")" = "$before" ] || fail "$what: the discarded drawing was written"
  done
  check_saved "Enter on the discard question, then a point, at $delay ms a key"
  echo "Enter on the discard question at $delay ms a key: $tries drawings closed unsaved, each point typed after it in the drawing left"
done
# データベース圧縮 (Alt+T, then P twice: プロペナの起動 has P too, and Enter) asks first; Enter is
# OK, and "67,89" typed at once is a point of the packed drawing.
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    xdotool key alt+t sleep 0.3 key p p Return sleep 0.3
    xdotool key --delay "$delay" Return 6 7 comma 8 9 Return
    expected+=("expect-entity point 67 89")
  done
  check_saved "Enter on the pack question, then a point, at $delay ms a key"
  echo "Enter on the pack question at $delay ms a key: $tries packs, each point typed after it stored"
done

# --- A script's input queries -------------------------------------------------------------
# スクリプト読込み, the script's name typed into the file dialog (the
# program's Script folder), 実行, then "111", "222", "333" each with Enter: the line
# (111,222)-(333,0).
printf '%s\r\n' 'var a, b, c: Double;' 'begin' "  if not InputFloat('A', a) then Exit;" \
  "  if not InputFloat('B', b) then Exit;" "  if not InputFloat('C', c) then Exit;" \
  '  Line(a, b, c, 0);' 'end.' >"$work/home/Script/QLINE.PAS"
click_tab 9
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    click_button ScriptLoadBtn
    xdotool sleep 0.5 type --delay "$delay" "QLINE.PAS"
    xdotool key Return sleep 0.5
    click_button ScriptRunBtn
    xdotool key --delay "$delay" 1 1 1 Return 2 2 2 Return 3 3 3 Return
    expected+=("expect-entity line 111 222 333 0")
  done
  check_saved "three InputFloat answers at $delay ms a key"
  echo "a script's three input queries at $delay ms a key: $tries lines (111,222)-(333,0)"
done
echo "PASS: every question was answered by the keys typed, and the keys after it acted in turn"
