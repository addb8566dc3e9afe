"""Watches a folder and notes each file in it that is opened or read, one name a line.

Usage: file_opens.py FOLDER OUTPUT READY SECONDS. READY is made once the watch is set; the
watch then lasts SECONDS, and OUTPUT holds the names of the files opened meanwhile.
"""
import ctypes
import os
import select
import struct
import sys
import time

IN_ACCESS = 0x1
IN_OPEN = 0x20
IN_ISDIR = 0x40000000
EVENT = struct.Struct("iIII")

folder, output, ready, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
libc = ctypes.CDLL("libc.so.6", use_errno=True)
fd = libc.inotify_init1(os.O_NONBLOCK)
if fd < 0 or libc.inotify_add_watch(fd, folder.encode(), IN_OPEN | IN_ACCESS) < 0:
    sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
open(ready, "w").close()
opened = set()
end = time.time() + seconds
while time.time() < end:
    if not select.select([fd], [], [], 0.1)[0]:
        continue
    data = os.read(fd, 65536)
    at = 0
    while at < len(data):
        _, mask, _, length = EVENT.unpack_from(data, at)
        name = data[at + EVENT.size:at + EVENT.size + length].rstrip(b"\0").decode()
        at += EVENT.size + length
        if name and not mask & IN_ISDIR:
            opened.add(name)
with open(output, "w") as out:
    out.write("".join(name + "\n" for name in sorted(opened)))
