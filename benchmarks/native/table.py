#!/usr/bin/env python3
"""Prints the native-host results (QuellmarNativeLv2Benchmarks JSON, medians) as tables: ns per
stereo frame and ns per block for every regime and block size, and our fixed cost per block
(ns per block in the regimes that do no per-frame work in place, less the empty host loop)."""
import json
import sys

IMPLS = ["quellmar", "mda", "invada", "calf"]
REGIMES = ["neutral", "off", "widen", "narrow", "ramp-widen", "ramp-narrow", "crossfade"]
BLOCKS = [64, 512, 4096]


def load(path):
    with open(path) as f:
        data = json.load(f)
    ns = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred") or "items_per_second" not in b:
            continue
        fields = dict(p.split("=", 1) for p in b.get("run_name", b["name"]).split("/")[1:] if "=" in p)
        ns[(fields["regime"], int(fields["block"]), fields["impl"])] = 1e9 / b["items_per_second"]
    return ns


def main():
    ns = load(sys.argv[1])
    print("ns per stereo frame (ns per block in brackets), median of the repetitions:")
    print("| regime | block | " + " | ".join(IMPLS) + " |")
    print("|---|---:|" + "---:|" * len(IMPLS))
    for regime in REGIMES:
        for block in BLOCKS:
            cells = []
            for impl in IMPLS:
                v = ns.get((regime, block, impl))
                cells.append("–" if v is None else f"{v:.3f} ({v * block:.0f})")
            print(f"| {regime} | {block} | " + " | ".join(cells) + " |")
    print()
    for block in BLOCKS:
        empty = ns.get(("none", block, "empty-loop"))
        if empty is None:
            continue
        parts = []
        for regime in ("neutral", "off"):
            v = ns.get((regime, block, "quellmar"))
            if v is not None:
                parts.append(f"{regime} {v * block - empty * block:.1f} ns")
        print(f"fixed cost per block at {block} frames (ours less the empty host loop of "
              f"{empty * block:.1f} ns): " + ", ".join(parts))


if __name__ == "__main__":
    main()
