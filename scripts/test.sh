#!/usr/bin/env bash
# Set up, build and run the whole test suite. Tests that draw with OpenGL run
# under a virtual X server with Mesa's software renderer; the others use Qt's
# offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
ZIN_WITH_TEST_TOOLS=1 ./scripts/setup.sh
export LIBGL_ALWAYS_SOFTWARE=1
JOBS=$(nproc 2>/dev/null || echo 2)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j "$JOBS"
fi
exec ctest --test-dir build --output-on-failure -j "$JOBS"
