#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers and
# the standard library's own checks (an index past a vector's end, front() of
# an empty one) into build-asan/ and runs the whole test suite there (a run
# by hand: the build takes some 30 minutes on 8 cores, the tests about 10).
# A test that reads or writes out of bounds, uses freed memory, leaks, fails
# a library check or does what the language leaves undefined fails with the
# report in its output.
#
#   scripts/sanitize.sh              build, then every test
#   scripts/sanitize.sh -R Heat      build, then the tests ctest's -R selects
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=build-asan
JOBS=$(nproc 2>/dev/null || echo 2)
FLAGS="-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"
cmake -S . -B "$OUT" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$FLAGS" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$OUT" --parallel "$JOBS"
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/sanitize/lsan.supp}
run=(ctest --test-dir "$OUT" --output-on-failure -j "$JOBS" --timeout 1500 "$@")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
  "${run[@]}"
fi
