#!/usr/bin/env bash
# Installs every Debian 12 package Kelvane needs to build, run, test and benchmark.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
    # build, tests, benchmarks
    cmake ninja-build g++ binutils pkg-config clang-format libgtest-dev libbenchmark-dev
    # the search benchmark's peer script
    python3
    # forms toolkit
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    # the font configuration, loaded beside the application at start
    libfontconfig-dev
    # decoding and encoding
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev ffmpeg
    # MIDI
    libfluidsynth-dev timgm6mb-soundfont
    # devices, spectrum, CD, pitch, mixer
    libsdl2-dev libkissfft-dev libcdio-dev libsoundtouch-dev libasound2-dev
    # the music search's batched trailer reads
    liburing-dev
    # readout font
    fonts-dseg
    # a private sound server for the sound-server tests and benchmark; mpg123, the CPU benchmark's peer
    pulseaudio pulseaudio-utils mpg123
    # asset scripts, the window smoke test and screenshots; the smoke tests' own session bus
    sox libsox-fmt-all espeak-ng xvfb xauth x11-utils xdotool imagemagick dbus-daemon
    # the long-list benchmark's own X client, which sees the window leave the screen
    libxcb1-dev
    # the fuzz targets (fuzz/README.md): clang and its libFuzzer runtime
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: every package is installed"
    exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
