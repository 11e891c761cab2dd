#!/usr/bin/env bash
# Runs a command on an X server of its own. The display tests run in
# parallel: on one shared server a window of another test can take the
# activation at any moment, and a widget of an inactive window takes no key.
# With --window-manager first, openbox stacks and focuses the windows there,
# as a desktop does; the command starts once it manages the screen.
set -uo pipefail
manager=0
if [[ "${1:-}" == "--window-manager" ]]; then
    manager=1
    shift
fi
ready="$(mktemp)"
managed="$(mktemp -u)"
# -displayfd takes the first free display and writes its number once the
# server accepts clients; -terminate ends the server when its last client
# leaves, so a test killed on a timeout leaves no server behind.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -terminate 3>"$ready" 2>/dev/null &
server=$!
openbox_pid=
# Stops a process of ours that still runs. A server that ended on its own
# (-terminate) has been reaped, and its number may already belong to a
# process of another test: only our own child is signalled.
stop_own() {
    local pid="$1"
    [[ -n "$pid" && -r "/proc/$pid/stat" && "$(cut -d' ' -f4 "/proc/$pid/stat" 2>/dev/null)" == "$$" ]] &&
        kill "$pid" 2>/dev/null
}
trap 'stop_own "$openbox_pid"; stop_own "$server"; wait "$server" 2>/dev/null; rm -f "$ready" "$managed"' EXIT
# Waits until the file has content or exists, while the process runs.
wait_for() {
    local check="$1" file="$2" pid="$3" what="$4"
    for ((tries = 0; tries < 1000; ++tries)); do
        test "$check" "$file" && return 0
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "own-display: $what did not start" >&2
            exit 1
        fi
        sleep 0.01
    done
    echo "own-display: $what did not become ready" >&2
    exit 1
}
wait_for -s "$ready" "$server" "the X server"
export DISPLAY=":$(tr -d '[:space:]' <"$ready")"
if ((manager)); then
    # openbox runs its start-up command once it manages the screen.
    openbox --sm-disable --startup "touch $managed" >/dev/null 2>&1 &
    openbox_pid=$!
    wait_for -e "$managed" "$openbox_pid" "the window manager"
fi
"$@"
