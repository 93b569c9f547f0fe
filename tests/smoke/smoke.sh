#!/usr/bin/env bash
# Starts the real program under Xvfb, waits for its window, takes a screenshot and checks that it
# shows the skin (many distinct colours), then presses the lower strip's EXIT button and checks
# that the program ended with status 0 and wrote "Registry.dat" in its folder and the skin's drawing
# for the window's size in its cache folder. Then starts it again and ends it with SIGTERM, and
# once more with SIGHUP, as a logout or a service stop does: each must end it as EXIT does (status
# 0, "Registry.dat" written), and the time each took is printed.
#
# Usage: smoke.sh <program folder>/kelvane <work folder>
set -euo pipefail
program=$1
work=$2
folder=$(dirname "$program")
rm -rf "$work"
mkdir -p "$work/home"
rm -f "$folder/Registry.dat"
# Keep the run's settings and data out of the user's own folders.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset QT_QPA_PLATFORM

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
program=$1
work=$2
folder=$(dirname "$program")
# Starts the program and waits for its window: sets pid and window.
start_program() {
    "$program" 2>"$work/stderr.txt" &
    pid=$!
    window=
    for _ in $(seq 1 150); do
        window=$(xdotool search --onlyvisible --name '^Kelvane$' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window"; cat "$work/stderr.txt"; exit 1; }
        sleep 0.2
    done
    [ -n "$window" ] || { echo "no window titled Kelvane"; kill "$pid"; exit 1; }
}
# Waits up to 20 s for the program to end: sets status (empty when it did not end).
wait_for_end() {
    status=
    for _ in $(seq 1 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && status=0 || status=$?
            break
        fi
        sleep 0.2
    done
}
start_program
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
echo "window $window at $X,$Y size ${WIDTH}x$HEIGHT"
# The first frame may take a while to reach the screen on a busy machine: look again until it has.
colours=0
for _ in $(seq 1 60); do
    sleep 0.5
    import -window root "$work/screenshot.png"
    colours=$(convert "$work/screenshot.png" -format '%k' info:)
    [ "$colours" -ge 2000 ] && break
done
echo "distinct colours: $colours"
if [ "$colours" -lt 2000 ]; then
    echo "the screenshot looks blank"
    kill "$pid"
    exit 1
fi
# EXIT (Command4) sits at 926,728 (80 x 32) on the 1022 x 770 design canvas.
cx=$((X + (966 * WIDTH) / 1022))
cy=$((Y + (744 * HEIGHT) / 770))
xdotool mousemove "$cx" "$cy" click 1
wait_for_end
if [ -z "$status" ]; then
    echo "the program did not end after EXIT"
    kill "$pid"
    exit 1
fi
echo "exit status: $status"
[ "$status" -eq 0 ] || { cat "$work/stderr.txt"; exit 1; }
[ -f "$folder/Registry.dat" ] || { echo "Registry.dat was not written after EXIT"; exit 1; }

for signal in TERM HUP; do
    start_program
    rm -f "$folder/Registry.dat"
    sent=$(date +%s%N)
    kill -s "$signal" "$pid"
    wait_for_end
    [ -n "$status" ] || { echo "the program did not end after SIG$signal"; kill -9 "$pid"; exit 1; }
    echo "SIG$signal: ended in $((($(date +%s%N) - sent) / 1000000)) ms with status $status"
    [ "$status" -eq 0 ] || { cat "$work/stderr.txt"; exit 1; }
    [ -f "$folder/Registry.dat" ] || { echo "Registry.dat was not written after SIG$signal"; exit 1; }
done
INSIDE

# On its own session bus, as on a desktop: without one, Qt and SDL each fork a bus launcher from
# the running program, and under the address sanitizer such a child can hang for good on an
# allocator lock another thread held at the fork. The display does not reset when its last client
# leaves, so that the next one finds it.
xvfb-run -a -s "-screen 0 1280x960x24 -noreset" dbus-run-session -- bash "$work/inside.sh" "$program" "$work"
if ! ls "$XDG_CACHE_HOME"/Kelvane/dashboard-*.raw >/dev/null 2>&1; then
    echo "the skin's drawing was not kept in the cache folder"
    exit 1
fi
echo "smoke test passed"
