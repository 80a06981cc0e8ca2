#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
# With no arguments, the game starts as a player meets it: the loading scene, then the menu.
[ $# -eq 0 ] && set -- --scene Loading
# Local rooms use the services on loopback (content/services.json points there); solo play needs
# none, so if they cannot start (another copy already holds the ports) the game still runs.
services_pid=""
if [ -z "${MOTORUA_SERVICES_URL:-}" ]; then
  data=${XDG_DATA_HOME:-$HOME/.local/share}/motorua
  mkdir -p "$data"
  "$root/build/server/motorua-services" --http 127.0.0.1:7780 --relay 127.0.0.1:7781 \
    --secret-file "$data/services.secret" >"$data/services.log" 2>&1 &
  services_pid=$!
  trap 'kill "$services_pid" 2>/dev/null || true' EXIT
fi
"$root/build/app/motorua" "$@"
