#!/usr/bin/env python3
"""Synthesises the short pieces of the music library that ships with the
program (the folder "bgmusic" beside the executable): each a few seconds of
piano arpeggios over a bass that loops without a gap, encoded to MP3 at
64 kbit/s with Debian's `lame`. The tone is that of make_music.py.

    movies/tools/make_bgmusic.py assets/bgmusic
"""
import os
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_music import RATE, add_note  # noqa: E402

# name: (title, beats per minute, bars of (bass root, arpeggio notes))
PIECES = {
    "morning-walk.mp3": ("Morning Walk", 112, [
        (43, [67, 71, 74, 79, 74, 71, 74, 79]),  # G
        (40, [64, 67, 71, 76, 71, 67, 71, 76]),  # Em
        (48, [60, 64, 67, 72, 67, 64, 67, 72]),  # C
        (50, [62, 66, 69, 74, 69, 66, 69, 74]),  # D
    ]),
    "quiet-evening.mp3": ("Quiet Evening", 72, [
        (45, [69, 72, 76, 72, 69, 72, 76, 81]),  # Am
        (41, [65, 69, 72, 69, 65, 69, 72, 77]),  # F
        (43, [67, 71, 74, 71, 67, 71, 74, 79]),  # G
        (40, [64, 68, 71, 68, 64, 68, 71, 76]),  # E
    ]),
    "bright-steps.mp3": ("Bright Steps", 128, [
        (50, [74, 78, 81, 86, 81, 78, 74, 78]),  # D
        (47, [71, 74, 78, 83, 78, 74, 71, 74]),  # Bm
        (43, [67, 71, 74, 79, 74, 71, 67, 71]),  # G
        (45, [69, 73, 76, 81, 76, 73, 69, 73]),  # A
    ]),
}


def render(bpm, bars):
    beat = 60.0 / bpm
    eighth = beat / 2
    buf = [0.0] * int(len(bars) * 4 * beat * RATE)
    for bar, (bass, arp) in enumerate(bars):
        t0 = bar * 4 * beat
        add_note(buf, t0, bass, 4 * beat, 0.30, 0.3)
        for k, note in enumerate(arp):
            add_note(buf, t0 + k * eighth, note, 1.2, 0.15 if k % 2 else 0.2, 1.0)
    peak = max(abs(s) for s in buf) or 1.0
    return b"".join(struct.pack("<h", int(32767 * 0.8 * s / peak)) for s in buf)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, (title, bpm, bars) in PIECES.items():
            wav = os.path.join(tmp, "piece.wav")
            with wave.open(wav, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(render(bpm, bars))
            subprocess.run(["lame", "--quiet", "-b", "64", "-m", "m", "--tt", title, "--ta", "Trelvo", wav,
                            os.path.join(folder, name)], check=True)


if __name__ == "__main__":
    main()
