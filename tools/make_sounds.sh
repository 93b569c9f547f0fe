#!/usr/bin/env bash
# Makes every sound the program plays by name from its own folder: the ten effect buttons of the
# DJ console, the keypad's digit tones, the time-travel engine and the jukebox's spoken help.
# Everything is synthesised here with sox and espeak-ng and encoded with ffmpeg (LAME), so the
# files are ours and small. The names are the exact, case-sensitive names the program opens.
#
#   tools/make_sounds.sh [output folder]     (default: assets/sounds beside this script's repo)
#
# sox runs in repeatable mode (-R), so the noise sources give the same sound on every run.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$here/assets/sounds}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

RATE=22050
SOX=(sox -R -V1)

# speak FILE VOICE SPEED PITCH TEXT: espeak-ng to a mono wav at our rate.
speak() {
    espeak-ng -v "$2" -s "$3" -p "$4" -w "$work/raw_speech.wav" "$5"
    "${SOX[@]}" "$work/raw_speech.wav" -r $RATE -c 1 "$1" norm -3
}

# mp3 WAV NAME [BITRATE]: encode without tags or encoder stamps, mono, modest bit rate.
mp3() {
    ffmpeg -hide_banner -loglevel error -y -i "$1" -map_metadata -1 -fflags +bitexact \
        -flags:a +bitexact -ac 1 -ar $RATE -codec:a libmp3lame -b:a "${3:-48k}" -id3v2_version 0 \
        -write_xing 0 "$out/$2"
}

# --- "Countdown 5-4-3-2-1": a tick and a spoken number each second, then a long tone on zero.
for n in five four three two one; do
    speak "$work/n_$n.wav" en-us 150 40 "$n"
    "${SOX[@]}" -n -r $RATE -c 1 "$work/tick.wav" synth 0.08 sine 1200 fade 0 0.08 0.06 gain -6
    "${SOX[@]}" "$work/tick.wav" "$work/n_$n.wav" "$work/c_$n.wav" pad 0 1 trim 0 1
done
"${SOX[@]}" -n -r $RATE -c 1 "$work/c_go.wav" synth 0.9 sine 880 sine 1320 remix - fade 0 0.9 0.4 gain -4
"${SOX[@]}" "$work"/c_five.wav "$work"/c_four.wav "$work"/c_three.wav "$work"/c_two.wav \
    "$work"/c_one.wav "$work/c_go.wav" "$work/countdown.wav" norm -1
mp3 "$work/countdown.wav" "Countdown 5 4 3 2 1 - with voice over.mp3"

# --- "THX Sound Effect": a deep swell, a cluster of tones gliding into one wide chord.
voices=()
i=0
for pair in 180:37 260:74 320:111 400:148 220:222 470:296 300:444 350:592; do
    from=${pair%%:*}
    to=${pair##*:}
    # Glide for three seconds, then hold the chord note for two.
    "${SOX[@]}" -n -r $RATE -c 1 "$work/g_$i.wav" synth 3 sawtooth "$from:$to"
    "${SOX[@]}" -n -r $RATE -c 1 "$work/h_$i.wav" synth 2 sawtooth "$to"
    "${SOX[@]}" "$work/g_$i.wav" "$work/h_$i.wav" "$work/v_$i.wav"
    voices+=("$work/v_$i.wav")
    i=$((i + 1))
done
"${SOX[@]}" -m "${voices[@]}" "$work/thx.wav" lowpass 2500 fade q 3 5 1 norm -1
mp3 "$work/thx.wav" "THX Sound Effect.mp3"

# --- "Turns Me On": a low, slow spoken line over a rising filtered tone.
speak "$work/turns_v.wav" en-us 120 20 "Oh yeah. That turns me on."
"${SOX[@]}" -n -r $RATE -c 1 "$work/turns_b.wav" synth 2.6 sine 110:220 gain -18 fade 0.3 2.6 0.5
"${SOX[@]}" -m "$work/turns_v.wav" "$work/turns_b.wav" "$work/turns.wav" reverb 30 norm -1
mp3 "$work/turns.wav" "Sound Effect -Turns Me On.mp3"

# --- Thunder: brown noise, low-passed, a sharp crack and a long rolling decay.
"${SOX[@]}" -n -r $RATE -c 1 "$work/rumble.wav" synth 4 brownnoise lowpass 300 fade p 0.05 4 3.2 \
    tremolo 1.5 40 gain 6
"${SOX[@]}" -n -r $RATE -c 1 "$work/crack.wav" synth 0.4 whitenoise highpass 800 fade p 0 0.4 0.35 gain -6
"${SOX[@]}" -m "$work/crack.wav" "$work/rumble.wav" "$work/thunder.wav" reverb 50 norm -1
mp3 "$work/thunder.wav" "Thunder.mp3"

# --- Lightning Storm: rain (filtered pink noise) under two lightning cracks and the thunder.
"${SOX[@]}" -n -r $RATE -c 1 "$work/rain.wav" synth 5 pinknoise highpass 1500 lowpass 6000 gain -18 \
    fade 0.5 5 1
"${SOX[@]}" "$work/crack.wav" "$work/crack2.wav" pad 1.6 0 trim 0 5
"${SOX[@]}" "$work/thunder.wav" "$work/thunder_late.wav" pad 0.3 0 trim 0 5
"${SOX[@]}" -m "$work/rain.wav" "$work/crack2.wav" "$work/thunder_late.wav" "$work/storm.wav" norm -1
mp3 "$work/storm.wav" "Lightning Storm Sound Effect.mp3"

# --- "Dont Fuck With The dj": the spoken line, deep, with an echo.
speak "$work/dj_v.wav" en-us 140 15 "Don't fuck with the D J."
"${SOX[@]}" "$work/dj_v.wav" "$work/dj.wav" pad 0 0.8 echo 0.8 0.7 250 0.4 norm -1
mp3 "$work/dj.wav" "Dont Fuck With The Dj.mp3"

# --- Punching Sound: three punches, each a falling low thump with a short noise slap.
for k in 1 2 3; do
    "${SOX[@]}" -n -r $RATE -c 1 "$work/thump.wav" synth 0.25 sine 140:45 fade p 0 0.25 0.2
    "${SOX[@]}" -n -r $RATE -c 1 "$work/slap.wav" synth 0.06 whitenoise lowpass 3000 fade p 0 0.06 0.05 gain -4
    "${SOX[@]}" -m "$work/thump.wav" "$work/slap.wav" "$work/p_$k.wav" pad 0 0.25
done
"${SOX[@]}" "$work/p_1.wav" "$work/p_2.wav" "$work/p_3.wav" "$work/punch.wav" overdrive 10 norm -1
mp3 "$work/punch.wav" "new punching sound effects.mp3"

# --- Fire Truck: a siren sweeping up and down, wailing three times.
"${SOX[@]}" -n -r $RATE -c 1 "$work/up.wav" synth 0.9 square 600:1300 lowpass 3000
"${SOX[@]}" -n -r $RATE -c 1 "$work/down.wav" synth 0.9 square 1300:600 lowpass 3000
"${SOX[@]}" "$work/up.wav" "$work/down.wav" "$work/up.wav" "$work/down.wav" "$work/up.wav" \
    "$work/down.wav" "$work/siren.wav" gain -10 fade 0.1 5.4 0.6 reverb 20 norm -1
mp3 "$work/siren.wav" "Fire Truck Siren Sound Effect.mp3"

# --- Spin Back: a chord played backwards, whipped up in pitch and then slowing to a stop, as a
# record does when the DJ spins it back by hand.
"${SOX[@]}" -n -r $RATE -c 1 "$work/chord.wav" synth 2 sawtooth 220 sawtooth 277 sawtooth 330 remix - \
    lowpass 3000 fade 0.6 2 0.05
"${SOX[@]}" "$work/chord.wav" "$work/spin.wav" reverse bend 0,1200,0.25 0,-3600,1.5 speed 0.9 \
    fade 0 -0 0.5 norm -1
mp3 "$work/spin.wav" "Spin Back.mp3"

# --- "I Know Your Gonna Dig This": the spoken line with a short slap echo.
speak "$work/dig_v.wav" en-us 150 45 "I know you're gonna dig this."
"${SOX[@]}" "$work/dig_v.wav" "$work/dig.wav" pad 0 0.5 echo 0.8 0.8 120 0.35 norm -1
mp3 "$work/dig.wav" "I Know You're Gonna Dig This.mp3"

# --- Keypad: one short two-tone beep per digit (the telephone keypad's pairs), as wav.
declare -A low=([1]=697 [2]=697 [3]=697 [4]=770 [5]=770 [6]=770 [7]=852 [8]=852 [9]=852 [0]=941)
declare -A high=([1]=1209 [2]=1336 [3]=1477 [4]=1209 [5]=1336 [6]=1477 [7]=1209 [8]=1336 [9]=1477 [0]=1336)
for d in 0 1 2 3 4 5 6 7 8 9; do
    "${SOX[@]}" -n -r 11025 -c 1 -b 16 "$out/$d.wav" synth 0.18 sine "${low[$d]}" sine "${high[$d]}" \
        remix - fade 0.005 0.18 0.02 gain -3
done

# --- "88 miles per hour": an engine revving up (a rising buzz with exhaust noise), then the line.
"${SOX[@]}" -n -r $RATE -c 1 "$work/engine_tone.wav" synth 3.5 sawtooth 45:190 sawtooth 47:196 remix - \
    lowpass 900 tremolo 25 60 fade 0.3 3.5 0.4
"${SOX[@]}" -n -r $RATE -c 1 "$work/engine_noise.wav" synth 3.5 brownnoise lowpass 500 gain -8 \
    fade 0.3 3.5 0.4
"${SOX[@]}" -m "$work/engine_tone.wav" "$work/engine_noise.wav" "$work/engine.wav" overdrive 8 norm -3
speak "$work/miles_v.wav" en-us 150 35 "Eighty eight miles per hour!"
"${SOX[@]}" "$work/engine.wav" "$work/miles_v.wav" "$work/miles.wav" norm -1
mp3 "$work/miles.wav" "88 miles per hour.mp3"

# --- The jukebox's spoken help: what each of its buttons does.
speak "$work/help.wav" en-us 165 45 "Welcome to the time machine jukebox. \
Play starts the current song. Next and Back move through the playlist. \
Pause holds the song, and Play goes on from there. Stop ends the music and shows the speedometer. \
Shuffle plays the playlist in random order. Continue plays it from top to bottom. \
Volume minus and volume plus turn the jukebox down and up. Menu brings back the jukebox panels. \
Hide makes the window small and shows what is playing. \
Double click a song in the playlist to play it."
mp3 "$work/help.wav" "instructions.mp3" 32k

echo "sounds written to $out"
