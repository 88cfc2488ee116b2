#!/usr/bin/env python3
"""Two runs of QuellmarNativeLv2Benchmarks side by side (for example the same loop on an earlier
bundle and on this build's): ns per stereo frame of ours before and after, and the peers (the
mean of their medians in the two runs), with our fixed cost per block in each.

Usage: compare.py BEFORE.json AFTER.json"""
import sys

from table import BLOCKS, REGIMES, load


def main():
    before, after = load(sys.argv[1]), load(sys.argv[2])
    peers = ["mda", "invada", "calf"]
    print("| regime | block | ours before | ours after | " + " | ".join(peers) + " |")
    print("|---|---:|---:|---:|" + "---:|" * len(peers))
    for regime in REGIMES:
        for block in BLOCKS:
            cells = []
            for run in (before, after):
                v = run.get((regime, block, "quellmar"))
                cells.append("–" if v is None else f"{v:.3f}")
            for peer in peers:
                values = [r[(regime, block, peer)] for r in (before, after) if (regime, block, peer) in r]
                cells.append("–" if not values else f"{sum(values) / len(values):.3f}")
            print(f"| {regime} | {block} | " + " | ".join(cells) + " |")
    print()
    for block in BLOCKS:
        parts = []
        for label, run in (("before", before), ("after", after)):
            empty = run.get(("none", block, "empty-loop"))
            if empty is None:
                continue
            fixed = [f"{regime} {run[(regime, block, 'quellmar')] * block - empty * block:.1f}"
                     for regime in ("neutral", "off") if (regime, block, "quellmar") in run]
            parts.append(f"{label}: " + ", ".join(fixed))
        print(f"fixed cost per block (ns, ours less the empty host loop) at {block} frames: " + "; ".join(parts))


if __name__ == "__main__":
    main()
