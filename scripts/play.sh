#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
# With no arguments, ride solo on the test track.
[ $# -eq 0 ] && set -- --scene TestRide
exec "$root/build/app/motorua" "$@"
