#!/usr/bin/env python3
"""Judges what the host session scripts reported: the rendered audio against the width law,
and the host's control values against what was set before saving.

Usage: check_round_trip.py <report file> <format label>
Prints one line per check and exits non-zero when any check fails.
"""

import cmath
import math
import struct
import sys

RATE = 48000
SECOND = RATE
# The test signal's tones: (frequency in Hz, the component that carries it).
TONES = [(60, "mid"), (1000, "mid"), (40, "side"), (3000, "side")]
# Measured over half a second in the middle of each one-second setting, long after the
# 50 ms width ramp and the band-split filter have settled. Every tone fits a whole number
# of cycles into the window, so the tones do not leak into each other's measurement.
WINDOW_OFFSET = SECOND // 4
WINDOW_LENGTH = SECOND // 2
# Relative to the strongest input tone; float rounding in the host and the plug-in stays
# orders of magnitude below it, while a gain off by 0.5 % is caught.
TOLERANCE = 1e-3
CONTROL_TOLERANCE = 1e-4


# ---------------------------------------------------------------------------------------------
# Sound files as the host writes them: one mono RIFF/RF64 file per channel, float or PCM.

def read_mono_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] not in (b"RIFF", b"RF64") or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAVE file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        chunk_id, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = pos + 8
        if chunk_id == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", data, body)
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", data, body + 24)[0]
            fmt = (tag, channels, bits)
        elif chunk_id == b"data":
            if size == 0xFFFFFFFF:
                size = len(data) - body
            samples = data[body:body + size]
        pos = body + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, bits = fmt
    if channels != 1:
        raise ValueError(f"{path}: expected one channel, found {channels}")
    if tag == 3 and bits == 32:
        return list(struct.unpack(f"<{len(samples) // 4}f", samples))
    if tag == 1 and bits == 16:
        return [v / 32768.0 for v in struct.unpack(f"<{len(samples) // 2}h", samples)]
    if tag == 1 and bits == 24:
        return [int.from_bytes(samples[i:i + 3], "little", signed=True) / 8388608.0
                for i in range(0, len(samples) - 2, 3)]
    raise ValueError(f"{path}: unsupported sample format {tag}/{bits} bit")


# ---------------------------------------------------------------------------------------------
# The width law as a steady-state gain per frequency, for the mid and the side signal.

def band_split_response(freq):
    """Response of the one-pole low-pass that splits off the bass when narrowing."""
    a = 1.0 - math.exp(-2.0 * math.pi * 180.0 / RATE)
    return a / (1.0 - (1.0 - a) * cmath.exp(-2j * math.pi * freq / RATE))


def width_gains(width, freq):
    if abs(width) < 0.001:
        return 1.0, 1.0
    if width >= 0:
        return 1.0, 1.0 + 0.4 * width + 0.55 * width * width
    amount = abs(width)
    high_mid, high_side = 1.0 + 0.08 * amount, 1.0 - 0.6 * amount
    bass = 0.4 * amount
    if bass <= 0.001:
        return high_mid, high_side
    low = band_split_response(freq)
    return low + high_mid * (1 - low), (1 - bass) * low + high_side * (1 - low)


# ---------------------------------------------------------------------------------------------

def tone_amplitudes(left, right, start):
    """Complex amplitude of every test tone in the mid and in the side signal of a window."""
    end = start + WINDOW_LENGTH
    if end > len(left) or end > len(right):
        raise ValueError(f"render too short: {min(len(left), len(right))} samples, need {end}")
    mid = [(l + r) * 0.5 for l, r in zip(left[start:end], right[start:end])]
    side = [(l - r) * 0.5 for l, r in zip(left[start:end], right[start:end])]
    result = {}
    for freq, _ in TONES:
        step = cmath.exp(-2j * math.pi * freq / RATE)
        for name, signal in (("mid", mid), ("side", side)):
            acc, phasor = 0j, 1 + 0j
            for i, x in enumerate(signal):
                acc += x * phasor
                if i % 1024 == 1023:  # renormalise the running phasor against drift
                    phasor = cmath.exp(-2j * math.pi * freq * (i + 1) / RATE)
                else:
                    phasor *= step
            result[(name, freq)] = acc * 2 / WINDOW_LENGTH
    return result


class Checker:
    def __init__(self, report, label):
        self.report, self.label = report, label
        self.passed = self.failed = self.host_faults = 0
        self.cache = {}

    def result(self, ok, name, detail):
        self.passed += ok
        self.failed += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {self.label}: {name}: {detail}")
        return ok

    def stereo(self, key):
        if key not in self.cache:
            self.cache[key] = (read_mono_wav(self.report[key + ".left"]),
                               read_mono_wav(self.report[key + ".right"]))
        return self.cache[key]

    def law(self, name, input_key, output_key, second, width):
        """In the given second of the render, the mid and side of every tone follow the width law."""
        start = second * SECOND + WINDOW_OFFSET
        try:
            source = tone_amplitudes(*self.stereo(input_key), start)
            rendered = tone_amplitudes(*self.stereo(output_key), start)
        except (KeyError, OSError, ValueError) as e:
            return self.result(False, name, f"no render to measure ({e})")
        scale = max(abs(v) for v in source.values())
        worst, where = 0.0, ""
        for (component, freq), value in source.items():
            gain = width_gains(width, freq)[0 if component == "mid" else 1]
            error = abs(rendered[(component, freq)] - gain * value) / scale
            if error >= worst:
                worst = error
                where = (f"{component} {freq} Hz: gain {abs(rendered[(component, freq)]) / max(abs(value), 1e-12):.4f}"
                         f", expected {abs(gain):.4f}" if abs(value) > 0.1 * scale else
                         f"{component} {freq} Hz: leak {abs(rendered[(component, freq)]):.2e}")
        return self.result(worst < TOLERANCE, name, f"worst error {worst:.1e} of full scale ({where})")

    def untouched(self, name, input_key, output_key, second):
        """A setting that leaves the audio alone gives the input back bit for bit."""
        start = second * SECOND + WINDOW_OFFSET
        try:
            source, rendered = self.stereo(input_key), self.stereo(output_key)
        except (KeyError, OSError, ValueError) as e:
            return self.result(False, name, f"no render to compare ({e})")
        end = start + WINDOW_LENGTH
        differing = sum(1 for ch in (0, 1) for a, b in zip(source[ch][start:end], rendered[ch][start:end])
                        if struct.pack("<f", a) != struct.pack("<f", b))
        short = min(len(rendered[0]), len(rendered[1])) < end
        return self.result(differing == 0 and not short, name, "render too short" if short else
                           f"{differing} of {2 * WINDOW_LENGTH} samples differ from the input")

    def faded_out(self, name, input_key, output_key, fade):
        """A render that starts with the effect on and bypassed: the effect fades over the first
        `fade` samples (after the host's own short region fade-in), never cut, and from then on
        the input comes back bit for bit for the rest of the first second."""
        try:
            source, rendered = self.stereo(input_key), self.stereo(output_key)
        except (KeyError, OSError, ValueError) as e:
            return self.result(False, name, f"no render to compare ({e})")
        if min(len(rendered[0]), len(rendered[1])) < SECOND:
            return self.result(False, name, "render too short")
        region_fade = 64
        half = (region_fade + fade) // 2

        def difference(start, end):
            return [b - a for ch in (0, 1) for a, b in zip(source[ch][start:end], rendered[ch][start:end])]

        def rms(values):
            return math.sqrt(sum(v * v for v in values) / len(values))

        during = difference(region_fade, fade)
        after = difference(fade, SECOND)
        changed = sum(1 for d in during if d != 0.0) / len(during)
        left_after = sum(1 for d in after if d != 0.0)
        early, late = rms(difference(region_fade, half)), rms(difference(half, fade))
        ok = changed > 0.9 and left_after == 0 and early > 2 * late > 0
        return self.result(ok, name, f"{changed:.0%} of the samples in the fade differ from the input, falling"
                                     f" from rms {early:.2e} to {late:.2e}; {left_after} differ after it")

    def control(self, name, key, expected, plugin_evidence=None):
        """The host's control for a parameter shows `expected`.

        An LV2 parameter is a plug-in property, and the host's control for a property shows
        only what the host itself last set: 0 before that, whatever the plug-in holds. Such a
        0 is counted as a host fault, not a failure, only when `plugin_evidence` tells how the
        plug-in demonstrably holds `expected` instead."""
        value = self.report.get(key)
        if value is None:
            return self.result(False, name, f"the host reported no value for {key}")
        shown = float(value)
        detail = f"host control shows {shown:g}, expected {expected:g}"
        if abs(shown - expected) <= CONTROL_TOLERANCE:
            return self.result(True, name, detail)
        if shown == 0.0 and plugin_evidence:
            self.host_faults += 1
            print(f"HOST {self.label}: {name}: {detail}; the plug-in holds {expected:g}: {plugin_evidence}")
            return True
        return self.result(False, name, detail)

    def declares_default(self, track, parameter, expected):
        default = float(self.report.get(f"plugin.{track}.{parameter}.default", "nan"))
        return abs(default - expected) <= CONTROL_TOLERANCE

    def fresh_evidence(self, track, parameter, expected):
        """How a freshly inserted LV2 plug-in demonstrably holds `expected`, or None."""
        if self.label == "lv2" and self.declares_default(track, parameter, expected):
            return "a fresh plug-in is at the default it declares to the host"
        return None

    def restore_evidence(self, track, parameter, expected, audio_ok):
        """How a restored LV2 plug-in on `track` demonstrably holds `expected`, or None."""
        if self.label != "lv2" or not audio_ok:
            return None
        announced = self.report.get(f"announced.{track}.{parameter}")
        if announced is not None and abs(float(announced) - expected) <= CONTROL_TOLERANCE:
            return f"it processed so and announced {parameter}={float(announced):g} to the host after the restore"
        if announced is None and self.declares_default(track, parameter, expected):
            return "it processed so at the default it declares to the host, with no change to announce"
        return None


def read_report(path):
    report = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            if key:
                report[key] = value
    return report


def main():
    report_path, label = sys.argv[1], sys.argv[2]
    c = Checker(read_report(report_path), label)

    # A freshly inserted plug-in: the host's controls show its defaults.
    for track in ("A", "B"):
        c.control(f"fresh track {track} width control", f"fresh.{track}.width", 0.0)
        c.control(f"fresh track {track} enabled control", f"fresh.{track}.enabled", 1.0,
                  c.fresh_evidence(track, "enabled", 1.0))

    # Automation drives the plug-in through the host: one second per setting.
    c.untouched("automation width 0 passes the audio bit for bit", "input.A", "automation", 0)
    c.law("automation width +1 (side x1.95, mid x1)", "input.A", "automation", 1, 1.0)
    c.law("automation width -1 (high side x0.4, mid x1.08; low side x0.6)", "input.A", "automation", 2, -1.0)
    c.untouched("automation enabled off passes the audio bit for bit", "input.A", "automation", 3)

    # Fixed values set on the host's controls, before saving and after reopening in a new process.
    # Track B is saved switched off; its restored width is heard once the host switches it on.
    b_on = c.law("reopened track B switched on processes at its restored width 0.75",
                 "input.B", "switched-on.B", 0, 0.75)
    for stage in ("saved", "reopened"):
        a_ok = c.law(f"{stage} track A processes at width -0.5", "input.A", f"{stage}.A", 0, -0.5)
        b_ok = c.untouched(f"{stage} track B (switched off) passes the audio bit for bit",
                           "input.B", f"{stage}.B", 0)
        restored = stage == "reopened"
        c.control(f"{stage} track A width control", f"{stage}.A.width", -0.5,
                  restored and c.restore_evidence("A", "width", -0.5, a_ok))
        c.control(f"{stage} track A enabled control", f"{stage}.A.enabled", 1.0,
                  restored and c.restore_evidence("A", "enabled", 1.0, a_ok))
        c.control(f"{stage} track B width control", f"{stage}.B.width", 0.75,
                  restored and c.restore_evidence("B", "width", 0.75, b_on))
        c.control(f"{stage} track B enabled control", f"{stage}.B.enabled", 0.0,
                  restored and c.restore_evidence("B", "enabled", 0.0, b_ok))
    c.control("reopened track B switched on: width control", "switched-on.B.width", 0.75,
              c.restore_evidence("B", "width", 0.75, b_on))

    # The host's bypass button on track A's insert: a 20 ms fade, not a cut, and Enabled stays on.
    bypass_ok = c.faded_out("host bypass of track A fades out over 20 ms", "input.A", "bypassed.A", RATE // 50)
    c.control("host bypass leaves track A's enabled control on", "bypassed.A.enabled", 1.0,
              c.restore_evidence("A", "enabled", 1.0, bypass_ok))

    print(f"{label}: {c.passed} passed, {c.failed} failed, {c.host_faults} host faults")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
