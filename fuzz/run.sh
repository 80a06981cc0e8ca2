#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each briefly on its seed corpus.
# Usage: fuzz/run.sh [BUILD_DIR] [SECONDS_PER_TARGET]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-fuzz}
seconds=${2:-30}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DMOTORUA_FUZZ=ON -DMOTORUA_WERROR=ON \
    -DMOTORUA_BENCH=OFF -DMOTORUA_APP=OFF
fi
# Undefined behaviour is a finding like a crash: stop at the first report.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
for seeds in "$root"/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  cmake --build "$dir" --target "$target" -j "$(nproc)"
  # New inputs go to a scratch folder first, so the committed seeds stay as they are.
  mkdir -p "$dir/corpus/$target"
  "$dir/fuzz/$target" -max_total_time="$seconds" -max_len=4096 "$dir/corpus/$target" "$seeds"
done
