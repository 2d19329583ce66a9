#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and starts it on the sample game.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$here/build/release" -j"${VDR_JOBS:-3}" --target vdr
cd "$here/demo"
exec "$here/build/release/game/main/vdr" "$@"
