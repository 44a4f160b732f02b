#!/usr/bin/env bash
# Installs what is missing, builds the program in Release and starts it.
# Arguments are passed on to the program (for example a file to open).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset release -DREZ_WARNINGS_AS_ERRORS=OFF >/dev/null
cmake --build --preset release --target varomet
exec ./build/release/src/app/varomet "$@"
