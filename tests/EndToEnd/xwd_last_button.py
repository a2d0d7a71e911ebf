"""Finds the last button of a message box in its window dump (xwd, 24 or 32 bits a pixel):
xwd_last_button.py FILE prints "X Y", the middle of the rightmost of the runs (each at least 24
pixels long) of colours other than the box's own in the lowest row of the dump that crosses at
least two such runs. Exit status 1 when no row does."""
import struct
import sys


def main():
    data = open(sys.argv[1], "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    offset = header_size + fields[19] * 12
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def pixel(x, y):
        at = offset + y * bytes_per_line + x * step
        return struct.unpack(order + "I", data[at:at + step] + b"\0" * (4 - step))[0] & 0xFFFFFF

    background = pixel(2, 2)
    for y in range(height - 3, height // 3, -1):
        runs, start = [], None
        for x in range(width + 1):
            other = x < width and pixel(x, y) != background
            if other and start is None:
                start = x
            elif not other and start is not None:
                if x - start >= 24:
                    runs.append((start, x))
                start = None
        if len(runs) >= 2:
            first, last = runs[-1]
            print((first + last) // 2, y)
            return 0
    return 1


sys.exit(main())
