#!/usr/bin/env bash
# Set up, build and run the whole test suite, then the readers' fuzz targets.
# Tests that draw with OpenGL run under a virtual X server with Mesa's
# software renderer; the others use Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
ZIN_WITH_TEST_TOOLS=1 ./scripts/setup.sh
export LIBGL_ALWAYS_SOFTWARE=1
JOBS=$(nproc 2>/dev/null || echo 2)
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j "$JOBS"
else
  ctest --test-dir build --output-on-failure -j "$JOBS"
fi
# Then every reader's fuzz target for a short while in a sanitised build
# (FUZZ_SECONDS per target, 20 by default; 0 leaves the step out).
if [ "${FUZZ_SECONDS:-20}" != 0 ]; then
  ./scripts/fuzz.sh
fi
