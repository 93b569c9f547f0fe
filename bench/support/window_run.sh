# Sourced by the run.sh of a benchmark that shows windows, once it has set window_display to where
# its windows go:
#   caller  the display the caller gives in DISPLAY, and none other: without one it stops (the
#           start-up's figure is for the caller's display; bench/run.sh gives one Xvfb to the
#           benchmarks it runs when it has no display itself);
#   xvfb    always one Xvfb of its own (1920x1080x24), whatever DISPLAY says, so that every run
#           measures against the same display server;
#   either  DISPLAY, or one Xvfb of its own without one.
# It runs the benchmark on a session bus of its own (dbus-run-session), makes the work folder $work
# (removed at exit) and points HOME and the XDG folders into it, so that nothing of the user's own
# settings or data is read or written.
kelvane_xvfb() {
    KELVANE_BENCH_OWN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
}
case "${window_display:?set window_display to caller, xvfb or either}" in
caller)
    if [ -z "${DISPLAY:-}" ]; then
        echo "no DISPLAY: this benchmark runs on the display its caller gives (bench/run.sh gives one)" >&2
        exit 1
    fi
    ;;
xvfb) [ -n "${KELVANE_BENCH_OWN_XVFB:-}" ] || kelvane_xvfb "$@" ;;
either) [ -n "${DISPLAY:-}" ] || kelvane_xvfb "$@" ;;
*)
    echo "window_display must be caller, xvfb or either" >&2
    exit 2
    ;;
esac
# A session bus of its own, as every desktop session has (the smoke tests run in one too): without
# one, Qt's accessibility and SDL would try to launch one at every start, which no desktop does.
if [ -z "${KELVANE_BENCH_OWN_BUS:-}" ]; then
    KELVANE_BENCH_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
unset KELVANE_BENCH_OWN_XVFB KELVANE_BENCH_OWN_BUS
unset QT_QPA_PLATFORM # the real window on the display, not Qt's offscreen platform
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
