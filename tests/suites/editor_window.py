"""Finds the editor in a screen grab and compares it with the editor rendered in process.

    editor_window.py locate <reference.pam> <screen.xwd>
        prints "x y" of the editor's top-left corner on the screen, or exits 1
    editor_window.py compare <reference.pam> <screen.xwd> <x> <y> [<ex> <ey> <ew> <eh>]
        prints a one-line verdict; exits 1 when any opaque pixel differs, leaving out
        the optional rectangle (editor coordinates)

Only standard-library Python: the reference is 8-bit RGBA (PAM), the grab an X window dump
of a 24-bit TrueColor screen. Pixels the reference leaves translucent (the shell's rounded
corners) show whatever lies behind the editor and are not compared.
"""

import struct
import sys


def read_pam(path):
    data = open(path, "rb").read()
    end = data.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    fields = dict(line.split(b" ", 1) for line in data[:end].split(b"\n")[1:-2])
    width, height = int(fields[b"WIDTH"]), int(fields[b"HEIGHT"])
    if int(fields[b"DEPTH"]) != 4:
        sys.exit("reference is not RGBA")
    pixels = data[end:]
    rgb = [pixels[y * width * 4:(y + 1) * width * 4] for y in range(height)]
    return width, height, rgb


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    masks = header[14:17]
    step = bits_per_pixel // 8
    if step not in (3, 4) or byte_order != 0 or masks != (0xFF0000, 0xFF00, 0xFF):
        sys.exit("unexpected screen format: %d bits a pixel, byte order %d" % (bits_per_pixel, byte_order))
    start = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        rgb = bytearray(width * 3)
        # Least significant byte first: blue, green, red (and padding at 32 bits).
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::step], line[1::step], line[0::step]
        rows.append(bytes(rgb))
    return width, height, rows


def opaque_rgb(row, x0, x1):
    """The RGB bytes of reference pixels x0..x1-1, which must all be opaque."""
    out = bytearray()
    for x in range(x0, x1):
        r, g, b, a = row[x * 4:x * 4 + 4]
        if a != 255:
            return None
        out += bytes((r, g, b))
    return bytes(out)


def locate(reference, screen):
    ref_w, ref_h, ref = reference
    scr_w, scr_h, rows = screen
    # A long opaque run across the middle of the face is unique on the screen.
    needle_y, needle_x0, needle_x1 = ref_h // 2, 20, ref_w - 20
    needle = opaque_rgb(ref[needle_y], needle_x0, needle_x1)
    for y in range(needle_y, scr_h - (ref_h - needle_y) + 1):
        at = rows[y].find(needle)
        while at >= 0:
            if at % 3 == 0:
                ox, oy = at // 3 - needle_x0, y - needle_y
                if ox >= 0 and ox + ref_w <= scr_w and differing(reference, screen, ox, oy)[0] == 0:
                    return ox, oy
            at = rows[y].find(needle, at + 1)
    return None


def differing(reference, screen, ox, oy, excluded=(0, 0, 0, 0)):
    ref_w, ref_h, ref = reference
    rows = screen[2]
    ex, ey, ew, eh = excluded
    wrong, skipped = 0, 0
    for y in range(ref_h):
        ref_row, scr_row = ref[y], rows[oy + y][ox * 3:(ox + ref_w) * 3]
        ref_rgb = bytearray(ref_w * 3)
        ref_rgb[0::3], ref_rgb[1::3], ref_rgb[2::3] = ref_row[0::4], ref_row[1::4], ref_row[2::4]
        row_excluded = ey <= y < ey + eh and ew > 0
        # Most rows are opaque, outside the left-out area and equal: compare them whole.
        if ref_rgb == scr_row and not row_excluded and ref_row[3::4].count(255) == ref_w:
            continue
        for x in range(ref_w):
            if ref_row[x * 4 + 3] != 255 or (row_excluded and ex <= x < ex + ew):
                skipped += 1
            elif ref_rgb[x * 3:x * 3 + 3] != scr_row[x * 3:x * 3 + 3]:
                wrong += 1
    return wrong, skipped


def main():
    mode, reference, screen = sys.argv[1], read_pam(sys.argv[2]), read_xwd(sys.argv[3])
    if mode == "locate":
        found = locate(reference, screen)
        if found is None:
            sys.exit(1)
        print("%d %d" % found)
    elif mode == "compare":
        ox, oy = int(sys.argv[4]), int(sys.argv[5])
        excluded = tuple(int(v) for v in sys.argv[6:10]) if len(sys.argv) >= 10 else (0, 0, 0, 0)
        wrong, skipped = differing(reference, screen, ox, oy, excluded)
        total = reference[0] * reference[1]
        print("%d of %d compared pixels differ (%d translucent or left-out pixels not compared)"
              % (wrong, total - skipped, skipped))
        sys.exit(1 if wrong else 0)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
