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
# A fault exits 1 (libFuzzer's own 77 is CTest's code for a skipped test).
# The per-input limit leaves room for a loaded machine under the sanitizers: an input that
# fills an import's whole budget (doubling blocks up to twice the drawing's limit) takes about
# 7 s there on an idle core and three times that on a busy one. A real hang runs far past it.
limits="-timeout=45 -rss_limit_mb=1024 -error_exitcode=1 -timeout_exitcode=1"
# Every seed and fixture is run first as it is, whole: the mutation run below reads them cut
# to -max_len, and a crash kept as a fixture must fault again at its full length.
# shellcheck disable=SC2086 # the folder and option lists are meant to split
find $seeds -type f ! -name stamp -print0 | xargs -0 -r "$fuzzer" $limits || exit 1
# The format's words, where the target has a dictionary (dict/NAME.dict for fuzz_NAME).
name=$(basename "$fuzzer")
dict="$(dirname "$0")/dict/${name#fuzz_}.dict"
dict_option=""
[ -f "$dict" ] && dict_option="-dict=$dict"
# -reload=0 keeps the run from depending on the machine's speed. Entropic scheduling is off:
# its book of rare features costs the readers of big formats half their time on every input
# (the DXF reader ran 180 inputs a second with it, 300 without, and covered more).
# shellcheck disable=SC2086
exec "$fuzzer" -runs="$runs" -seed=1 -max_len="$max_len" $limits -reload=0 -entropic=0 $dict_option \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" $seeds
