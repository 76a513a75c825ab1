#!/usr/bin/env python3
"""Writes Velkin's default alarm sound: a soft two-tone chime of about 1.5 s,
44.1 kHz, 16-bit mono PCM. Standard library only, and the same bytes on every
run, so every build ships the same sound.

Usage: make-alarm-wav.py OUTPUT.wav
"""
import math
import struct
import sys
import wave

RATE = 44100
LENGTH_S = 1.5
# (start in seconds, fundamental in Hz): a falling major third, like a
# doorbell, loud enough to notice and gentle enough not to startle.
STRIKES = [(0.0, 659.25), (0.42, 523.25)]
# Partials of a struck bell-like tone: (multiple of the fundamental, level).
PARTIALS = [(1.0, 1.0), (2.0, 0.35), (3.0, 0.12), (4.2, 0.05)]
DECAY_PER_S = 3.2
PEAK = 0.6  # of full scale, leaving headroom


def sample(t):
    value = 0.0
    for start, freq in STRIKES:
        dt = t - start
        if dt < 0:
            continue
        # A 5 ms attack avoids a click at each strike.
        envelope = min(1.0, dt / 0.005) * math.exp(-DECAY_PER_S * dt)
        for multiple, level in PARTIALS:
            value += level * envelope * math.sin(2 * math.pi * freq * multiple * dt)
    # Fade the last 100 ms to silence so the sound ends without a click.
    tail = LENGTH_S - t
    if tail < 0.1:
        value *= max(0.0, tail / 0.1)
    return value


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    count = int(RATE * LENGTH_S)
    raw = [sample(i / RATE) for i in range(count)]
    scale = PEAK / max(abs(v) for v in raw)
    frames = b"".join(struct.pack("<h", round(v * scale * 32767)) for v in raw)
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main()
