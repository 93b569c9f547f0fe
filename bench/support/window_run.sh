# Sourced by the run.sh of a benchmark that shows windows. It takes the display the caller gives
# (DISPLAY), or runs the calling script again inside one Xvfb of its own; it makes the work folder
# $work (removed at exit) and points HOME and the XDG folders into it, so that nothing of the user's
# own settings or data is read or written.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM # the real window on the display, not Qt's offscreen platform
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
