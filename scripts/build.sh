#!/usr/bin/env bash
# Configures and builds Motorua into a build folder (default: build/).
# Usage: scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Warnings are errors here, in a new build folder and in one that cmake set up without them (a
# user's plain cmake only warns); arguments given after it win.
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOTORUA_WERROR=ON "$@"
else
  cmake "$dir" -DMOTORUA_WERROR=ON "$@"
fi
# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the parallel jobs (a machine shared by builds).
cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
