#!/usr/bin/env bash
# Runs a window test program on an X server of its own. On a display shared with tests running
# beside it, their windows take the keyboard focus and a menu open here closes itself. Where
# Xvfb is not installed, the program runs on the display it was given.
set -u

command -v Xvfb >/dev/null 2>&1 || exec "$@"

ready=$(mktemp)
server=
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -f "$ready"
}
trap 'stop_server; exit 143' TERM INT HUP

# Numbers from 200 on, so nothing reaches this server by the default display :0. A number
# that is taken makes Xvfb exit at once: then another one.
for attempt in $(seq 1 40); do
    number=$(( 200 + RANDOM % 20000 ))
    : > "$ready"
    Xvfb ":$number" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$ready" 2>/dev/null &
    server=$!

    # It writes its number once it accepts connections.
    while kill -0 "$server" 2>/dev/null && [ ! -s "$ready" ]; do
        sleep 0.01
    done

    [ -s "$ready" ] && break
    wait "$server" 2>/dev/null
    server=
done

if [ -z "$server" ]; then
    echo "own-display.sh: no X server could be started" >&2
    rm -f "$ready"
    exit 1
fi

DISPLAY=":$number" "$@"
status=$?
stop_server
exit $status
