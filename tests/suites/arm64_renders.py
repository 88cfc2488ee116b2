#!/usr/bin/env python3
"""Renders one table of cases with two quellmar-render programs, the machine's own and the arm64
build under qemu, and compares what they wrote: every output sample's bits (not the files' bytes:
the audio library stamps float files with the time) and every saved state byte for byte. A NaN
only has to meet a NaN (see compare()).

    arm64_renders.py WORK_DIR NATIVE_RENDER ARM64_RENDER EMULATOR_WORD...

Prints one line per case and a last line with the totals; exits 1 when any case differs."""
import math
from fractions import Fraction
import os
import random
import struct
import subprocess
import sys

MIN_NORMAL = 2.0 ** -126


def f32(value):
    """The float nearest to value, as Python's double."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def bits_of(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def write_float_wav(path, rate, frames):
    """A 32-bit float stereo WAV of (left, right) pairs, NaN and infinities kept as they are."""
    data = b"".join(struct.pack("<ff", l, r) for l, r in frames)
    fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)
    fact = struct.pack("<I", len(frames))
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt \
        + b"fact" + struct.pack("<I", 4) + fact + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def read_wav_samples(path):
    """The data chunk's 32-bit words, in file order, and the format tag and depth."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a WAV file")
    pos, tag, depth = 12, None, None
    while pos + 8 <= len(blob):
        chunk, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        if chunk == b"fmt ":
            tag, _, _, _, _, depth = struct.unpack("<HHIIHH", blob[pos + 8:pos + 24])
        if chunk == b"data":
            data = blob[pos + 8:pos + 8 + size]
            return tag, depth, struct.unpack(f"<{len(data) // 4}I", data)
        pos += 8 + size + (size & 1)
    raise ValueError(f"{path} has no data chunk")


#==============================================================================
# Input signals: each a function of (rate, frames) giving (left, right) pairs of Python floats
# that are exact float32 values.

def noise(seed, scale=1.0):
    def make(rate, n):
        rng = random.Random(seed)
        return [(f32(rng.uniform(-1, 1) * scale), f32(rng.uniform(-1, 1) * scale)) for _ in range(n)]
    return make


def dc(left, right):
    return lambda rate, n: [(f32(left), f32(right))] * n


def sine_with_spikes(spikes):
    """A 220 Hz / 330 Hz pair with the given (frame, left, right) samples written over it."""
    def make(rate, n):
        frames = [(f32(0.5 * math.sin(2 * math.pi * 220 * i / rate)),
                   f32(0.4 * math.sin(2 * math.pi * 330 * i / rate))) for i in range(n)]
        for at, l, r in spikes:
            frames[at] = (l, r)
        return frames
    return make


def decay_into_silence(rate, n):
    """Full-scale noise for 10 ms, then digital silence: the low-pass states decay through the
    denormal range, where flushing decides every value."""
    rng = random.Random(5)
    loud = int(rate * 0.01)
    return [(f32(rng.uniform(-1, 1)), f32(rng.uniform(-1, 1))) if i < loud else (0.0, 0.0) for i in range(n)]


def near_min_normal(rate, n):
    """Samples at and around the smallest normal float, denormals among them, in every sign
    combination: products of these with gains below 1 land where flushing to zero applies."""
    rng = random.Random(11)
    values = [MIN_NORMAL * f32(rng.uniform(0.5, 2.5)) for _ in range(64)]
    values += [2.0 ** -149, -(2.0 ** -149), 2.0 ** -127, MIN_NORMAL, -MIN_NORMAL, 1.0e-38, 3.0e-39]
    values = [f32(v) for v in values]
    return [(values[i % len(values)], f32(-values[(i * 7 + 3) % len(values)] * (1 if i % 3 else -1))) for i in range(n)]


def rounding_up_to_min_normal(width):
    """Frames (x, -x) whose side x times the high band's side gain at this width (and at gains a
    few ulps either side, should the knob's snapping move it) has its exact product just below the
    smallest normal, close enough that rounding it to float's precision gives the smallest normal.
    A flush to zero that looks before rounding gives 0, one that looks after gives 2^-126. The
    low-pass products stay far below that and flush on both, so the filters stay at 0."""
    def make(rate, n):
        gain = f32(f32(width * f32(0.6)) + 1.0)
        low, high = Fraction(MIN_NORMAL) * (1 - Fraction(1, 2 ** 25)), Fraction(MIN_NORMAL)
        xs = []
        for ulps in range(-4, 5):
            g = Fraction(struct.unpack("<f", struct.pack("<I", bits_of(gain) + ulps))[0])
            k = math.ceil(((low / g) / Fraction(MIN_NORMAL) - 1) * 2 ** 23)
            x = Fraction(MIN_NORMAL) * (1 + Fraction(k, 2 ** 23))
            if x * g < high:
                xs.append(float(x))
        return [(xs[i % len(xs)], -xs[i % len(xs)]) for i in range(n)]
    return make


NAN = float("nan")
INF = float("inf")

# name, sample rate, frames, signal, renderer options, automation text (or None)
CASES = [
    ("width -1, noise", 48000, 24000, noise(1), ["--width", "-1"], None),
    ("width -0.7, noise", 48000, 24000, noise(2), ["--width", "-0.7"], None),
    ("width -0.3, noise", 48000, 24000, noise(3), ["--width", "-0.3"], None),
    ("width -0.01, the knob's first step", 48000, 24000, noise(4), ["--width", "-0.01"], None),
    ("width 0, neutral", 48000, 24000, noise(6), ["--width", "0"], None),
    ("width 0.01", 48000, 24000, noise(7), ["--width", "0.01"], None),
    ("width 0.3, noise", 48000, 24000, noise(8), ["--width", "0.3"], None),
    ("width 0.7, noise", 48000, 24000, noise(9), ["--width", "0.7"], None),
    ("width 1, noise", 48000, 24000, noise(10), ["--width", "1"], None),
    ("switched off, width -0.7", 48000, 24000, noise(11), ["--width", "-0.7", "--enabled", "off"], None),
    ("automation through every band", 44100, 44100, noise(12),
     ["--width", "0", "--block", "300"],
     "0 0.5\n0.1 -0.01\n0.2 -1\n0.35 0.01\n0.5 -0.6\n0.6 1\n0.8 -0.3\n"),
    ("automation, one-frame blocks", 48000, 6000, noise(13),
     ["--width", "-0.5", "--block", "1"], "0 -0.5\n0.04 0.8\n0.08 -0.9\n"),
    ("crossfade: switched on over a width ramp", 48000, 9600, noise(14),
     ["--width", "0.6", "--enabled", "off"], "0.02 -0.8 on\n0.08 -0.8 off\n0.1 0.4 on\n"),
    ("noise at 44.1 kHz, width -0.6", 44100, 22050, noise(15), ["--width", "-0.6"], None),
    ("noise at 96 kHz, width -0.6", 96000, 48000, noise(16), ["--width", "-0.6"], None),
    ("noise at 96 kHz, width 0.6", 96000, 48000, noise(17), ["--width", "0.6"], None),
    ("quiet noise at 44.1 kHz, width -1", 44100, 22050, noise(18, 1.0e-3), ["--width", "-1"], None),
    ("DC at width -1, the filter converging", 48000, 48000, dc(1.0, 0.0), ["--width", "-1"], None),
    ("DC at width 0.5", 44100, 4410, dc(0.5, -0.25), ["--width", "0.5"], None),
    ("decay into silence, width -1", 48000, 48000, decay_into_silence, ["--width", "-1"], None),
    ("decay into silence at 96 kHz, width -0.4", 96000, 96000, decay_into_silence, ["--width", "-0.4"], None),
    ("near the smallest normal, width -0.01", 48000, 4800, near_min_normal, ["--width", "-0.01"], None),
    ("products rounding up to the smallest normal, width -0.6", 48000, 4800,
     rounding_up_to_min_normal(-0.6), ["--width", "-0.6"], None),
    ("products rounding up to the smallest normal, width -0.2", 44100, 4410,
     rounding_up_to_min_normal(-0.2), ["--width", "-0.2"], None),
    ("near the smallest normal, width -0.8", 48000, 4800, near_min_normal, ["--width", "-0.8"], None),
    ("near the smallest normal, width 0.5", 44100, 4410, near_min_normal, ["--width", "0.5"], None),
    ("near the smallest normal, crossfade", 48000, 4800, near_min_normal,
     ["--width", "-0.3"], "0 -0.3 off\n0.01 -0.3 on\n"),
    ("NaN and infinities on the split path", 48000, 9600,
     sine_with_spikes([(100, NAN, 0.25), (2000, 0.1, -INF), (5000, INF, -INF), (7000, NAN, NAN)]),
     ["--width", "-0.7"], None),
    ("NaN and infinities while widening", 44100, 4410,
     sine_with_spikes([(3, NAN, INF), (1000, -INF, 0.5), (1001, INF, INF)]), ["--width", "0.7"], None),
    ("NaN in a ramp", 96000, 19200, sine_with_spikes([(1500, NAN, 0.0), (6000, 0.0, NAN)]),
     ["--width", "0.9"], "0.01 -0.9\n0.05 0.2\n"),
]

# Saved states, compared byte for byte: name, options.
STATES = [
    ("width 0, on", ["--width", "0"]),
    ("width -1, off", ["--width", "-1", "--enabled", "off"]),
    ("width 0.3", ["--width", "0.3"]),
    ("width -0.01", ["--width", "-0.01"]),
    ("width 1", ["--width", "1"]),
]


def run(command, cwd):
    try:
        result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    except OSError as error:
        raise RuntimeError(f"{command[0]}: {error}")
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}):\n{result.stdout}")
    return result.stdout


def describe(word):
    value = struct.unpack("<f", struct.pack("<I", word))[0]
    return f"{value!r} (0x{word:08x})"


def is_nan(word):
    return (word & 0x7F800000) == 0x7F800000 and (word & 0x007FFFFF) != 0


def compare(native, arm):
    """The first difference (or None) and how many NaN samples differ in their bits alone. A NaN
    that an invalid operation makes (infinity minus infinity, zero times infinity) has no sign or
    payload the law could define: x86-64 makes 0xffc00000, arm64 0x7fc00000. There a NaN meets
    a NaN; every other sample must match bit for bit."""
    if len(native) != len(arm):
        return f"{len(native)} samples against {len(arm)}", 0
    nan_bits = 0
    for i, (a, b) in enumerate(zip(native, arm)):
        if a == b:
            continue
        if is_nan(a) and is_nan(b):
            nan_bits += 1
            continue
        channel = "left" if i % 2 == 0 else "right"
        return f"frame {i // 2} {channel}: x86-64 {describe(a)}, arm64 {describe(b)}", nan_bits
    return None, nan_bits


def main():
    work, native, arm = (os.path.abspath(p) for p in sys.argv[1:4])
    emulator = sys.argv[4:]
    os.makedirs(work, exist_ok=True)
    programs = {"x86-64": [native], "arm64": emulator + [arm]}
    failures, samples = 0, 0

    for index, (name, rate, frames, signal, options, automation) in enumerate(CASES):
        case_dir = os.path.join(work, f"case{index:02d}")
        os.makedirs(case_dir, exist_ok=True)
        write_float_wav(os.path.join(case_dir, "in.wav"), rate, signal(rate, frames))
        extra = []
        if automation is not None:
            with open(os.path.join(case_dir, "automation.txt"), "w") as f:
                f.write(automation)
            extra = ["--automation", "automation.txt"]

        words = {}
        try:
            for arch, program in programs.items():
                run(program + ["in.wav", f"out-{arch}.wav", "--quiet", "--force"] + options + extra, case_dir)
                tag, depth, words[arch] = read_wav_samples(os.path.join(case_dir, f"out-{arch}.wav"))
                if (tag, depth) not in ((3, 32), (0xFFFE, 32)):
                    raise ValueError(f"{arch} wrote format {tag}/{depth} bits, not 32-bit float")
            difference, nan_bits = compare(words["x86-64"], words["arm64"])
        except (RuntimeError, ValueError) as error:
            difference, nan_bits = str(error), 0

        if difference is None:
            samples += len(words["x86-64"])
            nans = sum(1 for w in words["x86-64"] if is_nan(w))
            nan_note = f"; {nans} NaN samples, {nan_bits} of them with other NaN bits" if nans else ""
            print(f"same bits: {name} ({rate} Hz, {len(words['x86-64'])} samples{nan_note})")
        else:
            failures += 1
            print(f"DIFFERENT: {name} ({rate} Hz): {difference}")

    for index, (name, options) in enumerate(STATES):
        state_dir = os.path.join(work, f"state{index:02d}")
        os.makedirs(state_dir, exist_ok=True)
        write_float_wav(os.path.join(state_dir, "in.wav"), 48000, [(0.0, 0.0)] * 16)
        blobs = {}
        try:
            for arch, program in programs.items():
                run(program + ["in.wav", f"out-{arch}.wav", "--quiet", "--force",
                               "--save-state", f"state-{arch}.bin"] + options, state_dir)
                with open(os.path.join(state_dir, f"state-{arch}.bin"), "rb") as f:
                    blobs[arch] = f.read()
            same = blobs["x86-64"] == blobs["arm64"] and len(blobs["x86-64"]) > 0
            detail = f"{len(blobs['x86-64'])} against {len(blobs['arm64'])} bytes"
        except RuntimeError as error:
            same, detail = False, str(error)
        if same:
            print(f"same bytes: state, {name} ({len(blobs['x86-64'])} bytes)")
        else:
            failures += 1
            print(f"DIFFERENT: state, {name}: {detail}")

    print(f"bit identity x86-64/arm64: {len(CASES)} render cases, {samples} samples, "
          f"{len(STATES)} states; {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
