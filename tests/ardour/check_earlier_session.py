#!/usr/bin/env python3
"""Judges the session saved with the earlier LV2 build, reopened with the current one
(reopen_earlier_session.lua): track A plays at its saved width -0.5, track B was saved switched
off and passes the audio untouched until switched on, then plays at its saved width 0.75. The
controls Ardour shows are printed beside, not judged: the earlier build kept both values in its
own state only, so Ardour saved no port values for them.

Usage: check_earlier_session.py <report file>
"""

import sys

from check_round_trip import Checker, read_report


def main():
    report = read_report(sys.argv[1])
    c = Checker(report, "lv2 earlier session")
    c.law("track A plays at its saved width -0.5", "input.reopened.A", "reopened.A", 0, -0.5)
    c.untouched("track B, saved switched off, passes the audio bit for bit", "input.reopened.B", "reopened.B", 0)
    c.law("track B switched on plays at its saved width 0.75", "input.switched-on.B", "switched-on.B", 0, 0.75)
    controls = ", ".join(f"{k.split('.', 1)[1]} {report.get(k, '?')}" for k in
                         ("reopened.A.width", "reopened.A.enabled", "reopened.B.width", "reopened.B.enabled"))
    print(f"lv2 earlier session: {c.passed} passed, {c.failed} failed (Ardour's controls: {controls})")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
