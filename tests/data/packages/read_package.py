#!/usr/bin/env python3
"""Unpacks a theme package with python's own zlib, independently of the C++ reader.

usage: read_package.py PACKAGE FOLDER
Writes every member into FOLDER under its stored name and prints one line per member,
"<size> <name>", in package order. Fails when a stream does not hold exactly its stated size,
when bytes are left over, or when a name is not a plain file name.
"""
import os
import struct
import sys
import zlib


def main(package: str, folder: str) -> int:
    with open(package, "rb") as f:
        data = f.read()
    (count,) = struct.unpack_from("<i", data, 0)
    at = 4
    os.makedirs(folder, exist_ok=True)
    for _ in range(max(count, 0)):
        (length,) = struct.unpack_from("<i", data, at)
        at += 4
        name = data[at:at + length].decode("utf-8")
        at += length
        (size,) = struct.unpack_from("<i", data, at)
        at += 4
        inflater = zlib.decompressobj()
        content = inflater.decompress(data[at:])
        if not inflater.eof:
            print("stream of %r does not end" % name, file=sys.stderr)
            return 1
        at = len(data) - len(inflater.unused_data)
        if len(content) != size:
            print("%r holds %d bytes, not %d" % (name, len(content), size), file=sys.stderr)
            return 1
        if not name or name in (".", "..") or "/" in name or "\\" in name:
            print("refused name %r" % name, file=sys.stderr)
            return 1
        with open(os.path.join(folder, name), "wb") as out:
            out.write(content)
        print(size, name)
    if at != len(data):
        print("%d bytes after the last member" % (len(data) - at), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
