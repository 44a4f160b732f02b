#!/usr/bin/env bash
# Installs what is missing, builds the program in Release and starts it in
# the folder it was started from (where a file named on the command line is
# found and where the open dialog begins). Arguments are passed on to the
# program (for example a file to open).
set -euo pipefail
checkout="$(cd "$(dirname "$0")" && pwd)"
(
  cd "$checkout"
  ./scripts/install-deps.sh
  cmake --preset release -DREZ_WARNINGS_AS_ERRORS=OFF >/dev/null
  cmake --build --preset release --target varomet
)
exec "$checkout/build/release/src/app/varomet" "$@"
