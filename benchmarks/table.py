#!/usr/bin/env python3
"""Prints the benchmark results as tables: ns per stereo frame, times real time at 48 kHz,
the other measurements, and which targets are met (all on 512-frame blocks)."""
import json
import sys

REAL_TIME_NS = 1e9 / 48000.0
IMPLS = ["scalar", "fast", "sse2", "avx2", "neon", "bound", "processor", "vst3", "lv2", "lv2-run", "clap", "clap-run", "calf", "invada", "mda"]
REGIMES = ["neutral", "off", "widen", "narrow", "ramp-widen", "ramp-narrow", "crossfade"]
BLOCKS = [64, 512, 4096]


def parse(name):
    parts = name.split("/")
    fields = dict(p.split("=", 1) for p in parts[1:] if "=" in p)
    return parts[0], fields


def load(path):
    with open(path) as f:
        data = json.load(f)
    frames, other = {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            continue
        group, fields = parse(b.get("run_name", b["name"]))
        impl = fields.get("impl")
        if group in ("kernel", "hosted") and "items_per_second" in b:
            frames[(fields["regime"], int(fields["block"]), impl)] = 1e9 / b["items_per_second"]
        else:
            other[(group, impl)] = b
    return data.get("context", {}), frames, other


def matrix(title, frames, cell):
    impls = [i for i in IMPLS if any(k[2] == i for k in frames)]
    print(title)
    print("| regime | block | " + " | ".join(impls) + " |")
    print("|---|---:|" + "---:|" * len(impls))
    for regime in REGIMES:
        for block in BLOCKS:
            row = [cell(frames.get((regime, block, i))) for i in impls]
            print(f"| {regime} | {block} | " + " | ".join(row) + " |")
    print()


def main():
    context, frames, other = load(sys.argv[1])
    print(f"host: {context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs at "
          f"{context.get('mhz_per_cpu', '?')} MHz, library build {context.get('library_build_type', '?')}")
    print()
    matrix("ns per stereo frame (median of 5):", frames, lambda v: "–" if v is None else f"{v:.3f}")
    matrix("x real time at 48 kHz:", frames, lambda v: "–" if v is None else f"{REAL_TIME_NS / v:,.0f}")

    print("| measurement | impl | value |")
    print("|---|---|---:|")
    for (group, impl), b in sorted(other.items()):
        if group == "memory":
            value = f"{b['bytes_per_instance']:,.0f} bytes per instance"
        else:
            value = f"{b['real_time']:,.1f} {b['time_unit']}"
        print(f"| {group} | {impl} | {value} |")
    print()

    def at(regime, impl):
        return frames.get((regime, 512, impl))

    def check(label, ok, detail):
        print(f"- [{'met' if ok else 'NOT met'}] {label}: {detail}")

    print("Targets (512-frame blocks):")
    for regime, need in [("neutral", 20), ("off", 20), ("widen", 4), ("ramp-widen", 2), ("ramp-narrow", 2), ("crossfade", 2)]:
        s, f = at(regime, "scalar"), at(regime, "fast")
        if s and f:
            check(f"{regime} >= {need}x scalar", s / f >= need, f"{s / f:.1f}x")
    n, bound = at("narrow", "fast"), at("narrow", "bound")
    if n and bound:
        check("split path <= 1.2x latency bound", n / bound <= 1.2, f"{n / bound:.2f}x")
    # Required: faster than the two peers that process in every regime; both sides hosted alike.
    for peer in ("calf", "invada"):
        for regime in REGIMES:
            ours, theirs = at(regime, "lv2"), at(regime, peer)
            if ours and theirs:
                check(f"{regime}: our LV2 faster than {peer} (both hosted)", ours < theirs,
                      f"{ours:.2f} vs {theirs:.2f} ns/frame ({theirs / ours:.2f}x)")
    faster = []
    for peer in ("calf", "invada", "mda"):
        for regime in REGIMES:
            for block in BLOCKS:
                ours, theirs = frames.get((regime, block, "lv2")), frames.get((regime, block, peer))
                if ours and theirs and theirs < ours:
                    faster.append(f"{peer} in {regime} at {block}: {ours / theirs:.2f}x faster "
                                  f"({theirs:.2f} vs our {ours:.2f} ns/frame hosted; our processor alone "
                                  f"{frames.get((regime, block, 'processor'), float('nan')):.2f})")
    paint = other.get(("editor", "paint"))
    if paint:
        ms = paint["real_time"] / (1000.0 if paint["time_unit"] == "us" else 1.0)
        check("one full editor paint < 2 ms", ms < 2.0, f"{ms:.3f} ms")

    if faster:
        print()
        print("Where a peer is faster than our LV2 (both hosted alike):")
        for line in faster:
            print("- " + line)

    if len(sys.argv) > 2:
        with open(sys.argv[2]) as f:
            notes = [line.rstrip() for line in f if line.startswith(("calibration:", "hosted:"))]
        if notes:
            print()
            print("Peer settings:")
            for line in notes:
                print("- " + line)


if __name__ == "__main__":
    main()
