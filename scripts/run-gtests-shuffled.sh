#!/usr/bin/env bash
# Runs every GoogleTest program of a build once, whole, with its cases in a shuffled order, a
# few programs at a time. A case that passes alone (as CTest runs it) but leans on what another
# case of its program left behind (a step put in, a setting, a window) fails here. gtest prints
# the order's seed: "--gtest_shuffle --gtest_random_seed=SEED" replays it. The output of a
# program that failed or ran out of time is shown whole; any failure fails the run.
# Usage: run-gtests-shuffled.sh BUILD_DIR [JOBS]
#   ORVEL_GTEST_SEED     the order's seed (0, the default: a new one each run)
#   ORVEL_GTEST_TIMEOUT  seconds a program may run (default 1200)
set -uo pipefail
build="$(cd "$1" && pwd)"
jobs="${2:-$(nproc)}"
seed="${ORVEL_GTEST_SEED:-0}"
limit="${ORVEL_GTEST_TIMEOUT:-1200}"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

programs=()
for p in "$build"/tests/*/test_*; do
  [[ -f "$p" && -x "$p" ]] && programs+=("$p")
done
if ((${#programs[@]} == 0)); then
  echo "no test programs under $build/tests" >&2
  exit 1
fi

# Each program runs in its own build folder, as CTest runs its cases.
run() {
  local program="$1" name
  name="$(basename "$program")"
  local start=$SECONDS
  (cd "$(dirname "$program")" &&
     timeout -k 10 "$limit" "$program" --gtest_shuffle --gtest_random_seed="$seed" \
       --gtest_color=no) >"$logs/$name.log" 2>&1
  echo "$? $((SECONDS - start))" >"$logs/$name.status"
}

running=0
for p in "${programs[@]}"; do
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
  run "$p" &
  running=$((running + 1))
done
wait

failed=0
for p in "${programs[@]}"; do
  name="$(basename "$p")"
  read -r status seconds <"$logs/$name.status"
  used="$(grep -o 'seed of [0-9]*' "$logs/$name.log" | head -n1)"
  summary="$(grep -E '^\[==========\] [0-9]+ tests? from' "$logs/$name.log" | tail -n1)"
  if [[ "$status" == 0 ]]; then
    echo "$name: passed, ${summary#\[==========\] } in ${seconds} s (${used})"
    continue
  fi
  failed=1
  if [[ "$status" == 124 || "$status" == 137 ]]; then
    reason="ran out of its ${limit} s"
  else
    reason="failed (exit $status)"
  fi
  echo "---------- $name: $reason after ${seconds} s (${used}); its output:"
  cat "$logs/$name.log"
  echo "---------- $name: $reason (${used}); replay: cd $(dirname "$p") && $p --gtest_shuffle --gtest_random_seed=${used#seed of }"
done
exit "$failed"
