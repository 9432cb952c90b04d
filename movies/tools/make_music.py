#!/usr/bin/env python3
"""Synthesises the background music of template 1001: a calm twelve-second
loop (electric-piano arpeggios over a soft bass, C - Am - F - G) written as a
WAV file and encoded to MP3 with Debian's `lame`.

    movies/tools/make_music.py assets/templates/pro/1001/original/zqcontent/harbour-tune.mp3
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
BPM = 90
BEAT = 60.0 / BPM
BARS = [  # root of the bass, then the arpeggio notes (MIDI numbers)
    (48, [60, 64, 67, 72, 67, 64, 67, 72]),  # C
    (45, [57, 60, 64, 69, 64, 60, 64, 69]),  # Am
    (41, [53, 57, 60, 65, 60, 57, 60, 65]),  # F
    (43, [55, 59, 62, 67, 62, 59, 62, 67]),  # G
]
LENGTH = len(BARS) * 4 * BEAT  # four beats a bar


def freq(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


def add_note(buf, start, note, dur, amp, bright):
    """A bell-like piano tone: a few harmonics, each with its own decay."""
    f = freq(note)
    first = int(start * RATE)
    count = int(dur * RATE)
    partials = [(1, 1.0, 2.2), (2, 0.45 * bright, 3.5), (3, 0.18 * bright, 5.0), (4, 0.08 * bright, 7.0)]
    for i in range(count):
        n = first + i
        if n >= len(buf):
            n -= len(buf)  # wrap around so that the loop joins without a gap
        t = i / RATE
        attack = min(1.0, t / 0.006)
        release = min(1.0, (dur - t) / 0.08)
        s = 0.0
        for mult, a, decay in partials:
            s += a * math.exp(-decay * t) * math.sin(2 * math.pi * f * mult * t)
        buf[n] += amp * attack * release * s


def main():
    out = sys.argv[1]
    buf = [0.0] * int(LENGTH * RATE)
    eighth = BEAT / 2
    for bar, (bass, arp) in enumerate(BARS):
        t0 = bar * 4 * BEAT
        add_note(buf, t0, bass, 4 * BEAT, 0.30, 0.3)
        add_note(buf, t0 + 2 * BEAT, bass + 12, 2 * BEAT, 0.12, 0.2)
        for k, note in enumerate(arp):
            add_note(buf, t0 + k * eighth, note, 1.6, 0.16 if k % 2 else 0.2, 1.0)
    # A soft echo (3/8 note) for space, also wrapping around.
    delay = int(3 * eighth * RATE)
    for _ in range(2):
        echo = [0.0] * len(buf)
        for n in range(len(buf)):
            echo[n] = buf[n] + 0.28 * buf[n - delay]
        buf = echo
    peak = max(abs(s) for s in buf) or 1.0
    frames = b"".join(struct.pack("<h", int(32767 * 0.8 * s / peak)) for s in buf)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "tune.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames)
        subprocess.run(["lame", "--quiet", "-b", "64", "-m", "m", "--tt", "Harbour Tune", "--ta", "Trelvo", wav, out], check=True)


if __name__ == "__main__":
    main()
