#!/usr/bin/env bash
# The window's frame time for a scene under Xvfb (software rendering by llvmpipe): runs the real
# motorua several times and prints each run's mean frame time and their median.
# Usage: bench/world/window-frame-time.sh [BUILD_DIR] [SCENE] [RUNS] [FRAMES]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
scene=${2:-Game}
runs=${3:-5}
frames=${4:-300}
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
times=()
for i in $(seq "$runs"); do
  line=$(xvfb-run -a -s '-screen 0 1280x720x24' "$build/app/motorua" --scene "$scene" \
    --frames "$frames" --screenshot "$tmp/shot.png" --prefs "$tmp/prefs.json" 2>&1 |
    grep 'mean frame time')
  t=$(sed -E 's/.* ([0-9.]+) ms mean frame time.*/\1/' <<<"$line")
  echo "run $i: $t ms"
  times+=("$t")
done
printf '%s\n' "${times[@]}" | sort -n |
  awk -v s="$scene" '{a[NR] = $1} END {printf "%s: median %s ms of %d runs (%s ... %s)\n", s, a[int((NR + 1) / 2)], NR, a[1], a[NR]}'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
