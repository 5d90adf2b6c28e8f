#!/usr/bin/env python3
"""Writes resources/sound/notify.wav: a short two-note chime (mono, 16-bit,
22050 Hz) played when a job is done."""
import math, struct, sys, wave

rate = 22050
notes = [(880.0, 0.0), (1318.5, 0.12)]  # A5 then E6, the second a little later
length = 0.7
samples = []
for i in range(int(rate * length)):
    t = i / rate
    v = 0.0
    for freq, start in notes:
        if t >= start:
            d = t - start
            v += math.sin(2 * math.pi * freq * d) * math.exp(-d * 6.0) * 0.35
    samples.append(int(max(-1.0, min(1.0, v)) * 32767))

out = sys.argv[1] if len(sys.argv) > 1 else "resources/sound/notify.wav"
with wave.open(out, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", s) for s in samples))
