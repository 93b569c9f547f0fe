# Sourced by the run.sh of a benchmark that shows windows: it uses the display the caller gives
# (DISPLAY); without one it runs the calling script again inside one Xvfb of its own.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM # the real window on the display, not Qt's offscreen platform
