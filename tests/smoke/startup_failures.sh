#!/usr/bin/env bash
# Runs the real program under Xvfb from copies of its program folder in which the deck library
# cannot start, one case at a time:
#   nolib    no libbass.so beside the executable     box "BASS.DLL"       "BASS.DLL not exists"
#   version  a libbass.so of another version         box "Bass.Dll"       "BASS version 1.4 was not loaded"
#   output   the real libbass.so, no audio driver    box "Digital output" "Error: Couldn't Initialize Digital Output"
# For each it waits for the box by its exact title, checks that it shows the critical icon (red:
# the information and warning icons are blue and yellow), presses Return, and checks that the
# program then ends at once with a failure status and no sanitizer report, and that the main window
# "Kelvane" never appeared. The box's text cannot be read from outside (Qt copies a box's text on
# Ctrl+C only on Windows, and there is no accessibility bus here); the texts belong to the titles
# in one place in the code, where the unit tests check them. The icon check needs ImageMagick's
# import and convert; without them it is left out with a note.
#
# Usage: startup_failures.sh <program folder> <folder of another version's libbass.so>
#                            <work folder>
# Exits 77 (skipped) when xvfb-run, xdotool or dbus-run-session is missing.
set -euo pipefail
program_dir=$1
other_lib_dir=$2
work=$3

for tool in xvfb-run xdotool dbus-run-session; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
for file in "$program_dir/kelvane" "$program_dir/libbass.so" "$other_lib_dir/libbass.so"; do
    [ -f "$file" ] || { echo "missing: $file"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/home"
# Keep the runs' settings and data out of the user's own folders.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset QT_QPA_PLATFORM

# A copy of the program folder without the deck library and without anything a run wrote there.
# The smoke test may write or remove the program folder's Registry.dat meanwhile, so those files
# are left out of the copy rather than removed from it afterwards.
copy_program() {
    local to=$1
    mkdir -p "$to"
    find "$program_dir" -mindepth 1 -maxdepth 1 ! -name 'Registry*.dat' -exec cp -a {} "$to/" \;
    rm -f "$to/libbass.so"
}
copy_program "$work/nolib"
copy_program "$work/version"
cp -p "$other_lib_dir/libbass.so" "$work/version/libbass.so"
copy_program "$work/output"
cp -p "$program_dir/libbass.so" "$work/output/libbass.so"

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
work=$1
pid=

cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

main_window_shown() {
    [ -n "$(xdotool search --onlyvisible --name '^Kelvane$' 2>/dev/null || true)" ]
}

fail() {
    echo "$current: $*"
    echo "--- program's stderr:"
    cat "$work/$current.stderr.txt" || true
    exit 1
}

# run_case <case> <title> <text> [VAR=value ...]: the program of folder <case>, with the given
# environment, must show the critical box <title> (whose text is <text>) and end when it is closed.
run_case() {
    current=$1
    local title=$2 text=$3
    shift 3
    env "$@" "$work/$current/kelvane" >"$work/$current.stdout.txt" 2>"$work/$current.stderr.txt" &
    pid=$!

    # The box, found by its title (xdotool's search ignores case: the name is compared below).
    local box='' deadline=$((SECONDS + 120))
    while [ -z "$box" ]; do
        local found
        for found in $(xdotool search --onlyvisible --name "^${title//./\\.}\$" 2>/dev/null || true); do
            if [ "$(xdotool getwindowname "$found")" = "$title" ]; then
                box=$found
                break
            fi
        done
        [ -n "$box" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended without showing the box \"$title\""
        main_window_shown && fail "the main window appeared instead of the box \"$title\""
        [ "$SECONDS" -lt "$deadline" ] || fail "no box titled \"$title\" within 120 s"
        sleep 0.1
    done
    main_window_shown && fail "the main window is showing beside the box"

    # The critical icon: a red disc, about 500 pixels at the default size. The first frame may not
    # be on the screen yet, so the grab is repeated for a while.
    if [ "$can_grab" = yes ]; then
        local red=0 deadline=$((SECONDS + 60))
        while :; do
            if import -window "$box" "$work/$current.box.png" 2>/dev/null; then
                red=$(convert "$work/$current.box.png" -fx '(r>0.6 && g<0.35 && b<0.35)?1:0' \
                    -format '%[fx:round(mean*w*h)]' info:)
                [ "$red" -ge 200 ] && break
            fi
            [ "$SECONDS" -lt "$deadline" ] || fail "the box shows no critical icon ($red red pixels)"
            sleep 0.1
        done
    fi

    # Closing the box ends the program at once, before its main window shows. Without a window
    # manager the focus can be slow to arrive on a loaded machine, so Return is pressed again each
    # second until the box has gone.
    local status='' deadline=$((SECONDS + 60)) next_press=0
    while [ -z "$status" ]; do
        main_window_shown && fail "the main window appeared after the box was closed"
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && status=0 || status=$?
            break
        fi
        if [ "$SECONDS" -ge "$next_press" ]; then
            timeout 2 xdotool windowfocus --sync "$box" 2>/dev/null || true
            xdotool key Return 2>/dev/null || true
            next_press=$((SECONDS + 1))
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "the program did not end within 60 s of closing the box"
        sleep 0.05
    done
    pid=
    [ "$status" -ne 0 ] || fail "the program ended with status 0"
    [ "$status" -lt 128 ] || fail "the program was ended by a signal (status $status)"
    if grep -q 'AddressSanitizer\|LeakSanitizer\|runtime error:' "$work/$current.stderr.txt"; then
        fail "a sanitizer reported a fault"
    fi
    echo "$current: box \"$title\" (for \"$text\"), then the program ended with status $status"
}

can_grab=yes
if ! command -v import >/dev/null || ! command -v convert >/dev/null; then
    can_grab=no
    echo "note: ImageMagick's import and convert are missing: the boxes' icons are not checked"
fi

run_case nolib "BASS.DLL" "BASS.DLL not exists"
run_case version "Bass.Dll" "BASS version 1.4 was not loaded"
# A driver SDL does not have: the output device cannot start.
run_case output "Digital output" "Error: Couldn't Initialize Digital Output" SDL_AUDIODRIVER=kelvane-no-such-driver
INSIDE

# On its own session bus, as on a desktop: without one, Qt and SDL each fork a bus launcher from
# the running program, and under the address sanitizer such a child can hang for good on an
# allocator lock another thread held at the fork. The display does not reset when its last client
# leaves, so that the next one finds it.
xvfb-run -a -s "-screen 0 1280x960x24 -noreset" dbus-run-session -- bash "$work/inside.sh" "$work"
echo "start-up failure tests passed"
