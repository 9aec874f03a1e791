#!/usr/bin/env bash
# File names and menu letters typed in one burst with what follows them (a paste, a key macro)
# act exactly as typed, at 40, 5 and 0 ms a key under a real X server with a window manager
# (Xvfb, openbox, xdotool): each burst starts with Alt and a menu letter, the dialog or question
# the menu item opens is answered in it, and a point typed at the end goes to the drawing the
# answer left.
# - 開く (Alt+F, O), the drawing's path, Enter, "11,22": the opened drawing gets the point;
# - then "33,44", 閉じる (Alt+F, C) and Enter on its discard question, "45,67": the opened
#   drawing closes unsaved and the point goes to the drawing under it;
# - 閉じる of the modified drawing, Esc on the question, "123,45": the drawing stays and gets it;
# - 環境設定 (Alt+T, O), Enter (OK), "13,105": the point, every digit of it;
# - 名前を付けて保存 (Alt+F, A) to a new name, Enter, "56,78": the drawing is written there,
#   then gets the point (saved to the new name by Ctrl+S); the same onto an existing drawing,
#   Enter also on the overwrite question;
# - the MILL run's end (ミル終了): the program's file name, Enter, the O number "302", Enter,
#   "12,34": the program under that name with its O line, no question left open.
# The keys after an Enter once stayed with a dialog that had closed until a click, menu letters
# right after Alt went to the drawing, and keys typed on while a question opened were lost or
# went into the wrong field ("M02.NC" saved as "M02.N12,34", "13,105" stored as (13,5)).
#
# Usage: bursts_x_test.sh ORVEL REPLAY SAMPLE_MILL_POST
# Needs Xvfb, openbox and xdotool (scripts/install-deps.sh installs them): without them the
# test fails under CI (CI set) and is skipped (exit 77) for a developer.
set -uo pipefail
orvel="$1"
replay="$2"
sample_post="$3"

source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
need_x_tools
start_x

# The sample MILL post with the program number asked at the end (its switch byte ONo set).
post_with_switches "$sample_post" ONO.MIL 1712
new_drawing "$work/BASE.DG4"
start_program $'[CAM]\r\nMillPostDef=ONO.MIL\r\n' "$work/BASE.DG4"
expected=()

delays=(40 5 0)
tries=2

# keys DELAY KEY...: the keys at DELAY ms a key in one burst, "type:TEXT" standing for the keys
# of TEXT (one xdotool command: its "type" would take the rest of the line for its text).
keys() {
  local delay="$1" args=() k i c
  shift
  for k in "$@"; do
    if [[ "$k" != type:* ]]; then
      args+=("$k")
      continue
    fi
    k="${k#type:}"
    for ((i = 0; i < ${#k}; ++i)); do
      c="${k:i:1}"
      case "$c" in
        /) args+=(slash) ;;
        .) args+=(period) ;;
        _) args+=(underscore) ;;
        -) args+=(minus) ;;
        ,) args+=(comma) ;;
        [A-Za-z0-9]) args+=("$c") ;;
        *) fail "no key for '$c' in $k" ;;
      esac
    done
  done
  xdotool key --delay "$delay" "${args[@]}"
}
# The point X,Y with its Enter, as keys.
point_keys() { sed 's/./& /g; s/,/comma/g' <<<"$1"; echo Return; }

# --- 開く, 閉じる with its question, 環境設定 -----------------------------------------------
# Whether the drawing opened holds the point (11,22) alone.
only_point_11_22() {
  local kept=("${expected[@]}")
  expected=("expect-entity point 11 22")
  saved_drawing "$opened"
  local ok=$?
  expected=("${kept[@]}")
  return $ok
}
# The drawing the program started on runs the Point command (the start page's); a drawing
# opened from it starts the same command.
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    what="at $delay ms a key, try $t"
    opened="$work/OPEN_${delay}_$t.DG4"
    new_drawing "$opened"
    keys "$delay" alt+f o "type:$opened" Return $(point_keys 11,22) ctrl+s
    wait_for 20 only_point_11_22 || fail "開く, its path, Enter and a point $what: $(check_failures)"
    keys "$delay" $(point_keys 33,44) alt+f c Return $(point_keys 45,67)
    expected+=("expect-entity point 45 67")
    keys "$delay" alt+f c Escape $(point_keys 123,45)
    expected+=("expect-entity point 123 45")
    keys "$delay" alt+t o Return $(point_keys 13,105)
    expected+=("expect-entity point 13 105")
    check_saved "開く, 閉じる (Enter, Esc) and 環境設定, each with a point, $what"
    only_point_11_22 || fail "the drawing discarded $what was written: $(check_failures)"
  done
  echo "開く, 閉じる and 環境設定 in one burst each at $delay ms a key: $tries tries, every point where typed"
done

# --- 名前を付けて保存 -------------------------------------------------------------------
# A new name, then an existing drawing's (Enter on the overwrite question too): the drawing is
# written under the name as it was, the point typed after it goes to it, and Ctrl+S writes
# that to the same name.
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    for onto in new existing; do
      what="名前を付けて保存 onto a $onto drawing at $delay ms a key, try $t"
      named="$work/SAVED_${onto}_${delay}_$t.DG4"
      answer=(Return)
      if [ "$onto" = existing ]; then
        new_drawing "$named"
        answer+=(Return)
      fi
      keys "$delay" alt+f a "type:$named" "${answer[@]}" $(point_keys 56,78)
      wait_for 20 saved_drawing "$named" || fail "$what: not written: $(check_failures)"
      drawing="$named"
      expected+=("expect-entity point 56 78")
      check_saved "$what, then a point"
    done
  done
  echo "名前を付けて保存 onto a new and an existing drawing at $delay ms a key: $tries tries each, written, then the point"
done

# --- The MILL run's end -----------------------------------------------------------------
# The post asks the O number. Each program's name starts with a letter of its own: the file
# dialog's completion list, once it shows, would offer an earlier one. After the run the MILL
# page runs no command that takes points: the point typed after the O number must reach
# neither the program's name nor its O number, and leave no question open.
click_tab 11
letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
question_open() { grep -q '^dialog ' "$layout"; }
for delay in "${delays[@]}"; do
  for ((t = 0; t < tries; ++t)); do
    what="ミル終了 at $delay ms a key, try $t"
    letter="${letters:0:1}"
    letters="${letters:1}"
    program="$work/home/NC/${letter}02.NC"
    click_button MillGoBtn
    xdotool key --delay 0 Tab Tab 2 0 Return 0 comma 0 Return
    click_button MillExitBtn
    keys "$delay" "type:${letter}02.NC" Return 3 0 2 Return $(point_keys 12,34)
    wait_for 20 nonempty "$program" || fail "$what: no program $program: $(ls "$work/home/NC")"
    wait_for 5 eval '! question_open' || fail "$what: a question is still open: $(grep '^dialog ' "$layout")"
    grep -q '^O302'$'\r''$' "$program" || fail "$what: no line O302: $(head -3 "$program")"
    [ "$(ls "$work/home/NC" | wc -l)" -eq $((26 - ${#letters})) ] || fail "$what: other files in NC: $(ls "$work/home/NC")"
  done
  echo "ミル終了 at $delay ms a key: $tries programs named as typed with their O number, no question left open"
done
echo "PASS: every file name, menu letter and answer typed in a burst acted exactly, in its order"
