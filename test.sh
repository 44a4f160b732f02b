#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
#   ./test.sh          Release build in build/release
#   ./test.sh --asan   AddressSanitizer + UndefinedBehaviorSanitizer build in build/asan
#   ./test.sh --tsan   ThreadSanitizer build in build/tsan; runs the tests of the
#                      logger, the program and the chart (labels logger, program,
#                      chart), where the window thread meets the logger session's
#                      device thread and a chart's load thread, and the canary
#                      that proves the sanitizer still reports a race
# REZ_WARNINGS_AS_ERRORS=1 in the environment makes every compiler warning an
# error (CI sets it); without it the build goes on past a warning.
set -euo pipefail
cd "$(dirname "$0")"
preset=release
case "${1:-}" in
  "") ;;
  --asan) preset=asan ;;
  --tsan) preset=tsan ;;
  *) echo "usage: $0 [--asan|--tsan]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
cmake --preset "$preset" -DREZ_WARNINGS_AS_ERRORS="${REZ_WARNINGS_AS_ERRORS:-OFF}"
cmake --build --preset "$preset"
ctest --preset "$preset"
