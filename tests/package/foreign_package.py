#!/usr/bin/env python3
"""An independent writer of the package format, used to check that lxvp and TLxVP read
packages they did not write themselves.

    foreign_package.py OUTDIR PASSWORD

Writes several packages into OUTDIR (every storage method, compressed and raw directories,
bytes in front of the archive start, no entries) and OUTDIR/manifest.json, which lists for
each package its entries: full name, storage method, CRC and the file holding the expected
decoded bytes.

Nothing here shares code with the C++ implementation: Blowfish is written out below, with
its tables computed from the hexadecimal digits of pi; SHA-256, zlib and CRC-32 come from
Python's standard library.
"""
import hashlib
import json
import os
import random
import struct
import sys
import zlib

TRAILER_SIZE = 804
RECORD_SIZE = 550


def pi_fraction_words(count):
    """The first `count` 32-bit words of the hexadecimal fraction of pi (Machin's formula)."""
    digits = count * 8
    guard = 64
    bits = digits * 4 + guard
    one = 1 << bits

    def arctan_inverse(x):
        total = term = one // x
        x2 = x * x
        n = 1
        sign = -1
        while term:
            term //= x2
            n += 2
            total += sign * (term // n)
            sign = -sign
        return total

    pi = 16 * arctan_inverse(5) - 4 * arctan_inverse(239)
    fraction = (pi - (3 << bits)) >> guard
    text = format(fraction, "0%dx" % digits)
    return [int(text[i * 8:(i + 1) * 8], 16) for i in range(count)]


PI_WORDS = pi_fraction_words(18 + 4 * 256)
assert PI_WORDS[0] == 0x243F6A88 and PI_WORDS[18] == 0xD1310BA6


class Blowfish:
    def __init__(self, key):
        self.p = list(PI_WORDS[:18])
        self.s = [list(PI_WORDS[18 + 256 * i:18 + 256 * (i + 1)]) for i in range(4)]
        j = 0
        for i in range(18):
            word = 0
            for _ in range(4):
                word = (word << 8) | key[j]
                j = (j + 1) % len(key)
            self.p[i] ^= word
        left = right = 0
        for i in range(0, 18, 2):
            left, right = self.encrypt_words(left, right)
            self.p[i], self.p[i + 1] = left, right
        for box in self.s:
            for i in range(0, 256, 2):
                left, right = self.encrypt_words(left, right)
                box[i], box[i + 1] = left, right

    def f(self, x):
        s = self.s
        return ((((s[0][x >> 24] + s[1][(x >> 16) & 255]) & 0xFFFFFFFF) ^ s[2][(x >> 8) & 255])
                + s[3][x & 255]) & 0xFFFFFFFF

    def encrypt_words(self, left, right):
        for i in range(16):
            left ^= self.p[i]
            right ^= self.f(left)
            left, right = right, left
        left, right = right, left
        right ^= self.p[16]
        left ^= self.p[17]
        return left, right

    def encrypt_block(self, block):
        left, right = struct.unpack(">II", block)
        return struct.pack(">II", *self.encrypt_words(left, right))


def envelope(plain, password):
    """salt | iv | Blowfish-CBC ciphertext with the residual block XORed with E(last block)."""
    salt = os.urandom(8)
    iv = os.urandom(8)
    key = hashlib.sha256(salt + password.encode("gb18030")).digest()
    cipher = Blowfish(key)
    out = bytearray()
    chain = iv
    full = len(plain) - len(plain) % 8
    for i in range(0, full, 8):
        block = bytes(a ^ b for a, b in zip(plain[i:i + 8], chain))
        chain = cipher.encrypt_block(block)
        out += chain
    rest = plain[full:]
    if rest:
        stream = cipher.encrypt_block(chain)
        out += bytes(a ^ b for a, b in zip(rest, stream))
    return salt + iv + bytes(out)


def short_text(data):
    assert len(data) <= 255
    return struct.pack("B", len(data)) + data.ljust(255, b"\0")


def write_package(path, entries, password, raw_directory=False, prefix=b"", directory_level=9):
    data = bytearray()
    records = []
    for e in entries:
        content = e["content"]
        method = e["method"]
        offset = len(data)
        compressed = stored = 0
        level_byte = 0
        if method == 0:
            block = zlib.compress(content, e.get("level", 9))
            compressed = len(block)
            level_byte = 3
        elif method == 1:
            block = content
        elif method == 2:
            z = zlib.compress(content, e.get("level", 6))
            block = envelope(z, password)
            compressed = len(z)
            stored = len(block)
            level_byte = 2
        else:
            block = envelope(content, password)
            stored = len(block)
        data += block
        records.append(short_text(e["name"]) + short_text(e.get("folder", b""))
                       + struct.pack("<qqqqIBB", len(content), compressed, stored, offset,
                                     zlib.crc32(content) & 0xFFFFFFFF, method, level_byte))
    raw = b"".join(records)
    assert all(len(r) == RECORD_SIZE for r in records)
    directory = raw if raw_directory else zlib.compress(raw, directory_level)
    body = bytes(data) + directory
    trailer = struct.pack("<IiiiqBB", zlib.crc32(body) & 0xFFFFFFFF, len(entries), 3, len(directory),
                          len(data), 0 if raw_directory else 1, 0)
    trailer += short_text(b"another writer") + short_text(b"") + short_text("株式会社".encode("gb18030"))
    trailer += b"\0" * 10
    assert len(trailer) == TRAILER_SIZE
    with open(path, "wb") as f:
        f.write(prefix + body + trailer)


def main():
    out_dir, password = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(20260101)
    text = ("はじめまして、田中です。   初次见面，我是田中。\r\n" * 40).encode("gb18030")
    noise = bytes(rng.randrange(256) for _ in range(3000))
    entries = [
        {"name": b"0.lst", "method": 0, "content": text},
        {"name": b"noise.bin", "method": 1, "content": noise},
        {"name": b"0-0.jtx", "method": 2, "content": text * 3},
        {"name": b"five", "method": 3, "content": b"12345"},
        {"name": b"residual", "method": 3, "content": bytes(rng.randrange(256) for _ in range(8193))},
        {"name": b"empty", "method": 1, "content": b""},
        {"name": b"fast", "method": 0, "content": text, "level": 1},
        {"name": "日本語.txt".encode("gb18030"), "method": 0, "content": "中文内容\r\n".encode("gb18030") * 50},
        {"name": b"x.txt", "folder": b"sub\\", "method": 1, "content": b"in a folder"},
        {"name": b"cipher-big", "method": 2, "content": text * 50},
    ]
    layouts = {
        "compressed-directory.lxp": dict(),
        "raw-directory.lxp": dict(raw_directory=True),
        "prefixed.lxp": dict(prefix=b"MZ" + bytes(rng.randrange(256) for _ in range(1234))),
        "prefixed-raw.lxp": dict(raw_directory=True, prefix=b"#!/bin/sh\nexit 0\n"),
    }
    manifest = {"password": password, "packages": {}}
    expected_dir = os.path.join(out_dir, "expected")
    os.makedirs(expected_dir, exist_ok=True)
    for i, e in enumerate(entries):
        with open(os.path.join(expected_dir, "%d.bin" % i), "wb") as f:
            f.write(e["content"])
    listed = [{"name": (e.get("folder", b"") + e["name"]).decode("gb18030"), "method": e["method"],
               "size": len(e["content"]), "crc": "%08x" % (zlib.crc32(e["content"]) & 0xFFFFFFFF),
               "expected": os.path.join("expected", "%d.bin" % i)} for i, e in enumerate(entries)]
    for name, layout in layouts.items():
        write_package(os.path.join(out_dir, name), entries, password, **layout)
        manifest["packages"][name] = listed
    write_package(os.path.join(out_dir, "empty-compressed.lxp"), [], password)
    write_package(os.path.join(out_dir, "empty-raw.lxp"), [], password, raw_directory=True)
    manifest["packages"]["empty-compressed.lxp"] = []
    manifest["packages"]["empty-raw.lxp"] = []
    with open(os.path.join(out_dir, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
