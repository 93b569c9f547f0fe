#!/usr/bin/env bash
# Makes small seed inputs for the fuzz targets in <folder>/<target>/ (default build-fuzz/seeds): a
# few short files of each kind the decoder meets, ID3v1 trailers with names, MIDI files, song lists,
# cue sheets with their sectors, settings files with list1 values, files for the search with their
# names, and folder trees for the walk.
set -euo pipefail
out=${1:-build-fuzz/seeds}
mkdir -p "$out/decoder" "$out/id3v1" "$out/midi" "$out/song_list" "$out/cd_image" "$out/settings_writer" \
    "$out/search_trailer" "$out/walk"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ff() { ffmpeg -v error -y "$@"; }

# decoder: a quarter second of each format, and the awkward joins
ff -f lavfi -i "sine=f=440:d=0.25" -ac 2 -ar 44100 "$out/decoder/stereo.wav"
ff -f lavfi -i "sine=f=440:d=0.25" -ac 1 -ar 8000 -c:a pcm_u8 "$out/decoder/mono-u8.wav"
ff -f lavfi -i "sine=f=440:d=0.25" -ac 2 -ar 44100 -b:a 64k "$tmp/stereo.mp3"
ff -f lavfi -i "sine=f=880:d=0.25" -ac 1 -ar 22050 -b:a 32k "$tmp/mono22.mp3"
ff -f lavfi -i "sine=f=440:d=0.25" -ac 2 -ar 32000 -c:a mp2 -b:a 64k "$out/decoder/tone.mp2"
ff -f lavfi -i "sine=f=440:d=0.25" -ac 2 -c:a flac "$out/decoder/tone.flac"
ff -f lavfi -i "sine=f=440:d=0.25" -ac 2 -c:a libvorbis "$out/decoder/tone.ogg" 2>/dev/null ||
    ff -f lavfi -i "sine=f=440:d=0.25" -ac 2 -c:a vorbis -strict -2 "$out/decoder/tone.ogg"
ff -f lavfi -i "sine=f=440:d=0.25" -ac 2 -c:a wmav2 "$out/decoder/tone.wma"
cp "$tmp/stereo.mp3" "$out/decoder/stereo.mp3"
cat "$tmp/stereo.mp3" "$tmp/mono22.mp3" > "$out/decoder/joined.mp3"
# the stereo mp3's frames behind an ID3v2 header that claims 200 MB
python3 - "$tmp/stereo.mp3" "$out/decoder/id3-claim.mp3" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
if data[:3] == b'ID3':
    size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
    data = data[10 + size:]
claim = 200 * 1024 * 1024
header = b'ID3\x03\x00\x00' + bytes((claim >> s) & 0x7f for s in (21, 14, 7, 0))
open(sys.argv[2], 'wb').write(header + data)
PY

# id3v1: a trailer and a path, and a path alone
python3 - "$out/id3v1" <<'PY'
import sys, os
d = sys.argv[1]
tag = b'TAG' + b'Title'.ljust(30, b'\0') + b'Artist'.ljust(30, b'\0') + b'Album'.ljust(30, b'\0') + \
      b'1999' + b'Comment'.ljust(30, b'\0') + b'\x11'
open(os.path.join(d, 'trailer'), 'wb').write(tag + b'/music/Artist - Title.mp3')
open(os.path.join(d, 'name'), 'wb').write(b'/music/A - B - C.MP3')
open(os.path.join(d, 'latin1'), 'wb').write(b'/m/latin1-\xe9\xe8 - t\xeatre.mp3')
PY

# midi: one note at 120 bpm, a tempo of 0, an SMPTE division
python3 - "$out/midi" <<'PY'
import sys, os, struct
d = sys.argv[1]
def smf(division, events):
    return b'MThd' + struct.pack('>IHHH', 6, 0, 1, division) + b'MTrk' + struct.pack('>I', len(events)) + events
note = b'\x00\xc0\x00\x00\x90\x3c\x64\x8f\x00\x80\x3c\x40\x00\xff\x2f\x00'
open(os.path.join(d, 'note.mid'), 'wb').write(smf(480, b'\x00\xff\x51\x03\x07\xa1\x20' + note))
open(os.path.join(d, 'tempo0.mid'), 'wb').write(smf(480, b'\x00\xff\x51\x03\x00\x00\x00' + note))
open(os.path.join(d, 'smpte.mid'), 'wb').write(smf(0xe728, note))
PY
# song_list: as SAVE writes one, a hand-made one, a name that is not UTF-8
printf '"/m/a.mp3"\r\n"/m/b, c.mp3"\r\n' > "$out/song_list/saved"
printf '/m/a.mp3\n/m/one, two.mp3\r"/m/say ""hi"".mp3"\r\n' > "$out/song_list/hand"
printf '"/m/latin1-\351\350.mp3"\r\n' > "$out/song_list/latin1"
# cd_image: a cue sheet, a zero byte, then the sectors: one track, two, a data track between audio
# tracks, a pregap and a second index
python3 - "$out/cd_image" <<'PY'
import sys, os, struct
d = sys.argv[1]
def sectors(n, track):
    return b''.join(struct.pack('<h', track * 1000 + i % 500) for i in range(n * 1176))
def image(name, cue, counts):
    data = b''.join(sectors(n, t + 1) for t, n in enumerate(counts))
    open(os.path.join(d, name), 'wb').write(cue.encode() + b'\0' + data)
head = 'FILE "image.bin" BINARY\n'
image('one', head + '  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n', [6])
image('two', head + '  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:00:04\n', [4, 3])
image('data', head + '  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 MODE1/2352\n    INDEX 01 00:00:03\n'
      '  TRACK 03 AUDIO\n    INDEX 01 00:00:05\n', [3, 2, 3])
image('pregap', head + '  TRACK 01 AUDIO\n    PREGAP 00:00:02\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n'
      '    INDEX 00 00:00:03\n    INDEX 01 00:00:04\n', [4, 3])
PY
# settings_writer: the file's length (two bytes), an awkward settings file, list1's values ended by NULs
python3 - "$out/settings_writer" <<'PY'
import sys, os, struct
d = sys.argv[1]
values = [b'/m/a.mp3', b'/m/; = "odd" \\ ,#[x].mp3', b'\xef\xbb\xbf', b'\xef\xbb\xbfsong.mp3', b'/m/latin1-\xe9\xe8.mp3']
files = {
    'plain': b'[General]\nfoo=bar\n\n[list1]\nsong0=/old.mp3\nsong9=/kept.mp3\n\n[other]\nsong0=/o.mp3\n',
    'open-quote': b'[other]\nk="\n',
    'no-bracket': b'[list1]\nsong0=a\n[otherY\nsong0=b\n',
    'backslash': b'[other]\nk=a\\',
    'cr': b'[other]\rk=1\r[list1]\rsong0=old\r',
    'twice': b'[list1]\nsong0=a\n[o]\nk=1\n[list1]\nsong1=b\n',
    'continued': b'[other]\nk=a\\\n[list1]\nsong0=old\n',
    'escapes': b'[%6Cist1]\n%73ong0=old\n[oth%65r]\nk%41=1\nlist1\\song2=root\n',
    'bom': b'\xef\xbb\xbf[list1]\nsong0=old\n',
    'comments': b'; [list1]\n[list1] ; c\nsong0=old ; c\n[general]\nk=1;c',
}
for name, text in files.items():
    open(os.path.join(d, name), 'wb').write(struct.pack('<H', len(text)) + text + b''.join(v + b'\0' for v in values))
PY
# search_trailer: the file's length, its contents, its name
python3 - "$out/search_trailer" <<'PY'
import sys, os
d = sys.argv[1]
tag = b'TAG' + b'Great Scott'.ljust(30, b'\0') + b'Doc'.ljust(30, b' ') + bytes(30) + b'1985' + bytes(30) + b'\x11'
def seed(name, contents, filename):
    open(os.path.join(d, name), 'wb').write(bytes([len(contents)]) + contents + filename)
seed('tagged', b'\x55' * 100 + tag, b'song.mp3')
seed('blank', b'TAG' + b' ' * 60 + bytes(65), b'caf\xe9 \x93q\x94.mp3')
seed('short', b'TAG', b'x')
seed('line', tag, b'line\nbreak.mp3')
PY
# walk: steps (0 down, 1 up, 2 file, 3 file link, 4 other link, 5 FIFO, 6 chain, 7 lock), each name
# its length byte and its bytes
python3 - "$out/walk" <<'PY'
import sys, os
d = sys.argv[1]
def name(n):
    return bytes([len(n) - 1]) + n
def down(n): return b'\x00' + name(n)
def up(): return b'\x01'
def file(n): return b'\x02' + name(n)
def file_link(n, which): return b'\x03' + name(n) + bytes([which])
def other_link(n, which): return b'\x04' + name(n) + bytes([which])
def fifo(n): return b'\x05' + name(n)
def chain(n, levels): return b'\x06' + name(n) + bytes([levels - 1])
def lock(): return b'\x07'
def seed(what, steps):
    open(os.path.join(d, what), 'wb').write(b''.join(steps))
seed('small', [down(b'a'), file(b'x.mp3'), file_link(b'l.mp3', 0), other_link(b'up', 0), fifo(b'p.mp3'), up(),
               file(b'top.mp3'), down(b'b'), lock(), file(b'y.mp3'), up(), other_link(b'to-a', 3), file(b'\xe9t\xe9')])
seed('deep', [chain(b'd', 256), file(b'deep'), other_link(b'back', 3)] + [up()] * 10 +
             [file(b'mid'), file_link(b'link', 0), chain(b'e', 40), file(b'bottom')])
seed('long', [b'\x06\xfe' + b'n' * 251 + b'\x13', file(b'f'), file_link(b'l', 0), up(), file(b'g'),
              file_link(b'far', 0)])
PY
ls -l "$out"/*
