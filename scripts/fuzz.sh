#!/usr/bin/env bash
# Builds the readers' libFuzzer targets with clang and the address and
# undefined-behaviour sanitizers into build-fuzz/ (the engine libraries and
# fuzz/ only), then runs every target for FUZZ_SECONDS (default 20) on a copy
# of its seed corpus in fuzz/corpus/, with its dictionary from fuzz/dict/.
# Fails when a target finds a crash, a hang (FUZZ_TIMEOUT seconds on one
# input, default 60: a hang guard, generous for a loaded machine), a leak
# or a sanitizer report; the input that did it is left in
# build-fuzz/artifacts/.
#
#   scripts/fuzz.sh                     every target, 20 s each
#   FUZZ_SECONDS=1800 scripts/fuzz.sh   a long run by hand
#   FUZZ_JOBS=13 ...                    that many targets at once (default:
#                                       the cores, at most 4)
#   scripts/fuzz.sh pdb cml             only these targets
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${FUZZ_SECONDS:-20}
TIMEOUT=${FUZZ_TIMEOUT:-60}
JOBS=$(nproc 2>/dev/null || echo 2)
[ "$JOBS" -gt 4 ] && JOBS=4
JOBS=${FUZZ_JOBS:-$JOBS}
OUT=build-fuzz

cmake -S . -B "$OUT" -DZIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$OUT" --target fuzz_all --parallel "$JOBS"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

mkdir -p "$OUT/artifacts" "$OUT/logs"
run_one() {
  local name=$1 out=$2 secs=$3 timeout=$4
  local work="$out/corpus/$name"
  mkdir -p "$work"
  local dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
  if "$out/bin/fuzz_$name" "${dict[@]}" -max_total_time="$secs" -timeout="$timeout" \
       -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
       -artifact_prefix="$out/artifacts/$name-" "$work" "fuzz/corpus/$name" \
       >"$out/logs/$name.log" 2>&1; then
    echo "fuzz_$name: $(grep -a -m1 'stat::number_of_executed_units' "$out/logs/$name.log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz_$name: FOUND A PROBLEM (see $out/logs/$name.log and $out/artifacts/)"
    tail -n 40 "$out/logs/$name.log"
    return 1
  fi
}
export -f run_one
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
printf '%s\n' "${targets[@]}" |
  xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {} "$OUT" "$SECONDS_EACH" "$TIMEOUT"
