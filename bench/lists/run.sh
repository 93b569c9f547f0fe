#!/usr/bin/env bash
# The real window's long lists (LOAD, SAVE, Add Dir, the exit's write) through Qt's own dialogs and
# the display's input (xdotool), on the display the caller gives (one Xvfb of its own without one).
# The program runs from a program folder of the run's own, a copy of the benchmark beside links to
# the program's files, so that its "Registry.dat" is the run's. Its last line holds the figures.
# Usage: bench/lists/run.sh <build folder>
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
window_display=either
source "$(dirname "$0")/../support/window_run.sh"
mkdir "$work/program"
for file in "$build/program"/*; do
    case "$(basename "$file")" in
    bench_* | Registry*.dat) ;;
    *) ln -s "$file" "$work/program/" ;;
    esac
done
cp "$build/program/bench_lists" "$work/program/"
cd "$HOME" # where a desktop starts the program: its dialogs open here
"$work/program/bench_lists" make "$work"
"$work/program/bench_lists" rounds "$work" 2>"$work/stderr.txt" || { cat "$work/stderr.txt"; exit 1; }
