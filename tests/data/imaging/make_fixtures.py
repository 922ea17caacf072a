#!/usr/bin/env python3
"""Writes the small broken BMP files the reader tests and the fuzz seeds use. Run from this folder."""
import struct


def file_header(size, off_bits, kind=b"BM"):
    return kind + struct.pack("<IHHI", size, 0, 0, off_bits)


def info_header(width, height, bits, size=40, compression=0, size_image=0, clr_used=0):
    return struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, size_image,
                       0, 0, clr_used, 0)


def good_24(width=2, height=2):
    stride = (width * 24 + 31) // 32 * 4
    pixels = bytes([0x20, 0x40, 0x80] * width + [0] * (stride - 3 * width)) * height
    return file_header(54 + len(pixels), 54) + info_header(width, height, 24) + pixels


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


good = good_24()
write("valid-24bit-2x2.bmp", good)
write("short-file-header.bmp", good[:10])                                  # code 2
write("not-bmp.bmp", b"PK" + good[2:])                                      # code 3
write("short-info-header.bmp", good[:14 + 20])                             # code 4
write("core-header.bmp", file_header(26 + 12, 26) +                        # code 5
      struct.pack("<IHHHH", 12, 2, 2, 1, 24) + bytes(12) + bytes(16))
write("huge-dimensions.bmp", file_header(54, 54) + info_header(1 << 20, 1 << 20, 24))  # code 6
write("wrapping-size.bmp", file_header(54, 54) + info_header(0x7FFFFFFF, 0x7FFFFFFF, 32))  # code 6
write("truncated-pixels.bmp", good[:-5])                                    # code 7
write("offset-past-end.bmp", file_header(len(good), 0xFFFFFFF0) + good[14:])  # code 7
write("colours-used-huge.bmp", file_header(54, 54) +                        # code 5
      info_header(2, 2, 8, clr_used=0xFFFFFFFF) + bytes(16))
write("negative-height.bmp", file_header(len(good), 54) +                  # code 5
      info_header(2, -2, 24) + good[54:])
write("image-size-too-small.bmp", file_header(len(good), 54) +             # code 7
      info_header(2, 2, 24, size_image=4) + good[54:])


def valid(bits, width, height, clr_used=0, header=40):
    """A small well-formed file: a seed the fuzzers start from."""
    entries = clr_used or (1 << bits if bits <= 8 else 0)
    table = b"".join(bytes([(i * 37) & 255, (i * 91) & 255, (i * 13) & 255, 0]) for i in range(entries))
    stride = (width * bits + 31) // 32 * 4
    pixels = bytes((i * 29 + 3) & 255 for i in range(stride * height))
    off = 14 + header + len(table)
    info = info_header(width, height, bits, size=header, clr_used=clr_used) + bytes(header - 40)
    return file_header(off + len(pixels), off) + info + table + pixels


write("valid-1bit-33x2.bmp", valid(1, 33, 2))
write("valid-4bit-5x3.bmp", valid(4, 5, 3))
write("valid-8bit-3x3.bmp", valid(8, 3, 3))
write("valid-8bit-used-5.bmp", valid(8, 3, 2, clr_used=5))
write("valid-8bit-v4-header.bmp", valid(8, 2, 2, header=108))
write("valid-16bit-3x2.bmp", valid(16, 3, 2))
write("valid-32bit-2x2.bmp", valid(32, 2, 2))
table = bytes([0, 0, 0, 0, 255, 255, 255, 0])
write("offset-inside-table.bmp", file_header(54 + 8 + 4, 58) +               # reader refuses
      info_header(1, 1, 1) + table + bytes([0x80, 0, 0, 0]))
