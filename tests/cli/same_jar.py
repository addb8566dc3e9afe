#!/usr/bin/env python3
"""same_jar.py A B: exits 0 when the two jars are byte for byte the same but for the entries'
modification times, which record when the pieces were cut."""
import struct
import sys
import zipfile


def without_times(path):
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            local = info.header_offset
            if data[local:local + 4] != b"PK\x03\x04":
                sys.exit(f"{path}: no local header for {info.filename}")
            data[local + 10:local + 14] = bytes(4)
    # The central directory: its entries follow one another from the offset in the end record.
    end = data.rfind(b"PK\x05\x06")
    count, _, start = struct.unpack_from("<HII", data, end + 10)
    at = start
    for _ in range(count):
        if data[at:at + 4] != b"PK\x01\x02":
            sys.exit(f"{path}: broken central directory")
        data[at + 12:at + 16] = bytes(4)
        name, extra, comment = struct.unpack_from("<HHH", data, at + 28)
        at += 46 + name + extra + comment
    return bytes(data)


a, b = sys.argv[1:3]
if without_times(a) != without_times(b):
    sys.exit(f"{a} and {b} differ")
