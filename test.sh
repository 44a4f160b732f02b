#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
#   ./test.sh          Release build in build/release
#   ./test.sh --asan   AddressSanitizer + UndefinedBehaviorSanitizer build in build/asan
set -euo pipefail
cd "$(dirname "$0")"
preset=release
case "${1:-}" in
  "") ;;
  --asan) preset=asan ;;
  *) echo "usage: $0 [--asan]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
