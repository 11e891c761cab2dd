#!/usr/bin/env bash
# Runs a command on an X server of its own. The display tests run in
# parallel: on one shared server a window of another test can take the
# activation at any moment, and a widget of an inactive window takes no key.
set -uo pipefail
ready="$(mktemp)"
# -displayfd takes the first free display and writes its number once the
# server accepts clients; -terminate ends the server when its last client
# leaves, so a test killed on a timeout leaves no server behind.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -terminate 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT
for ((tries = 0; tries < 1000; ++tries)); do
    [[ -s "$ready" ]] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "own-display: the X server did not start" >&2
        exit 1
    fi
    sleep 0.01
done
if [[ ! -s "$ready" ]]; then
    echo "own-display: the X server did not become ready" >&2
    exit 1
fi
DISPLAY=":$(tr -d '[:space:]' <"$ready")" "$@"
