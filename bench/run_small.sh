#!/bin/sh
# Runs one benchmark at its small size for the tests: run_small.sh BENCH ARGS... An argument
# $ORVEL_TESTDATA/NAME names a file of the shared test data (ORVEL_TESTDATA must be set). The
# run passes when the benchmark exits 0 and the last line it prints is "ratio NAME VALUE" with
# a finite number; its output (and what it says on stderr) is shown whole either way.
set -u
bench=$1
shift
for arg do
  shift
  case $arg in
    '$ORVEL_TESTDATA/'*)
      if [ -z "${ORVEL_TESTDATA:-}" ]; then
        echo "ORVEL_TESTDATA is not set: $arg names a file of the shared test data"
        exit 1
      fi
      arg="$ORVEL_TESTDATA/${arg#'$ORVEL_TESTDATA/'}"
      ;;
  esac
  set -- "$@" "$arg"
done
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$bench" "$@" >"$out" 2>"$err"
status=$?
cat "$out" "$err"
if [ "$status" -ne 0 ]; then
  echo "$(basename "$bench") exited with $status"
  exit 1
fi
last=$(grep -v '^$' "$out" | tail -n 1)
if ! printf '%s\n' "$last" | grep -Eq '^ratio [^ ]+ [-+]?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$'; then
  echo "$(basename "$bench"): the last line is not \"ratio NAME VALUE\": $last"
  exit 1
fi
