#!/bin/sh
# Runs one fuzzer briefly for the tests: run_fuzzer.sh FUZZER RUNS MAX_LEN WORK SEEDS...
# Inputs are read from the seed folders that exist (the first one must); new inputs go to a
# fresh WORK/corpus, never into the seed folders, and a faulting input to WORK/artifacts.
set -eu
fuzzer=$1 runs=$2 max_len=$3 work=$4
shift 4
if [ ! -x "$fuzzer" ]; then
  echo "fuzzer $fuzzer was not built" >&2
  exit 1
fi
if [ ! -d "$1" ]; then
  echo "seed folder $1 is missing" >&2
  exit 1
fi
# Artifacts of earlier runs stay for a look; the corpus starts empty each time.
rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/artifacts"
seeds=""
for d in "$@"; do
  [ -d "$d" ] && seeds="$seeds $d"
done
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0}"
# shellcheck disable=SC2086 # the folder list is meant to split
# A fault exits 1 (libFuzzer's own 77 is CTest's code for a skipped test); -reload=0 keeps the
# run from depending on the machine's speed.
# The per-input limit leaves room for a loaded machine under the sanitizers: an input that
# fills an import's whole budget (doubling blocks up to twice the drawing's limit) takes about
# 7 s there on an idle core and three times that on a busy one. A real hang runs far past it.
exec "$fuzzer" -runs="$runs" -seed=1 -max_len="$max_len" -timeout=45 -rss_limit_mb=1024 \
  -error_exitcode=1 -timeout_exitcode=1 -reload=0 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" $seeds
