#!/usr/bin/env bash
# Configures and builds Motorua into a build folder (default: build/).
# Usage: scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Warnings are errors here (a user's plain cmake only warns); a build folder made before the
# option existed gets it too. Arguments given after it win.
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOTORUA_WERROR=ON "$@"
elif ! grep -q '^MOTORUA_WERROR:' "$dir/CMakeCache.txt"; then
  cmake "$dir" -DMOTORUA_WERROR=ON "$@"
elif [ $# -gt 0 ]; then
  cmake "$dir" "$@"
fi
cmake --build "$dir" -j "$(nproc)"
