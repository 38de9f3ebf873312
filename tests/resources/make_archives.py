#!/usr/bin/env python3
"""Writes the zip archives the file-system tests read, into the folder given
(with "limits" after it, only the large archives past the archive limits).

Every archive is made by Python's zipfile; the broken ones are valid archives
with bytes changed afterwards, so each shows exactly one fault.
"""
import struct
import sys
import zipfile
from pathlib import Path

MEMBERS = {
    "torus.cmsh": b"stored torus",
    "Meshes/Torus.CMSH": b"nested torus " * 20,
    "Level/Deep/Ring.txt": b"ring in a deep folder",
    "empty.bin": b"",
    "zeros.bin": bytes(300000),
}
PAYLOAD = bytes(range(256)) * 8


def write(path, members, method):
    with zipfile.ZipFile(path, "w", compression=method) as archive:
        for name, data in members.items():
            archive.writestr(zipfile.ZipInfo(name), data, compress_type=method)


def patch_sizes(data, name, size):
    """Sets the uncompressed size of member `name` in both its headers."""
    data = bytearray(data)
    encoded = name.encode()
    at = data.find(b"PK\x03\x04")
    while at >= 0:
        length = struct.unpack_from("<H", data, at + 26)[0]
        if data[at + 30:at + 30 + length] == encoded:
            struct.pack_into("<I", data, at + 22, size)
        at = data.find(b"PK\x03\x04", at + 4)
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + length] == encoded:
            struct.pack_into("<I", data, at + 24, size)
        at = data.find(b"PK\x01\x02", at + 4)
    return bytes(data)


def flip_member_byte(path, name):
    """Inverts one byte in the middle of the member's stored bytes."""
    with zipfile.ZipFile(path) as archive:
        info = archive.getinfo(name)
    data = bytearray(path.read_bytes())
    header = info.header_offset
    name_length, extra_length = struct.unpack_from("<HH", data, header + 26)
    start = header + 30 + name_length + extra_length
    data[start + info.compress_size // 2] ^= 0xFF
    path.write_bytes(bytes(data))


def main(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    write(out / "stored.zip", MEMBERS, zipfile.ZIP_STORED)
    write(out / "deflated.zip", MEMBERS, zipfile.ZIP_DEFLATED)

    good = out / "deflated.zip"
    (out / "truncated.zip").write_bytes(good.read_bytes()[: good.stat().st_size // 2])
    (out / "not-a-zip.zip").write_bytes(b"This is plain text, not an archive.\n" * 10)

    for method, tag in ((zipfile.ZIP_STORED, "stored"), (zipfile.ZIP_DEFLATED, "deflated")):
        base = out / f"payload-{tag}.zip"
        write(base, {"payload.bin": PAYLOAD, "other.txt": b"untouched"}, method)
        corrupt = out / f"corrupt-{tag}.zip"
        corrupt.write_bytes(base.read_bytes())
        flip_member_byte(corrupt, "payload.bin")
        sizes = {
            "huge": 0xFFFFFFF0,
            "large": 600 * 1024 * 1024,
            "longer": len(PAYLOAD) + 10,
            "shorter": len(PAYLOAD) - 1,
        }
        for label, size in sizes.items():
            patched = patch_sizes(base.read_bytes(), "payload.bin", size)
            (out / f"size-{label}-{tag}.zip").write_bytes(patched)


def limits(folder):
    """Archives at and past what an archive may hold: members (4096), each
    one's inflated size (80 MiB) and all of them together (512 MiB). Zeros
    deflate about a thousandfold, so these are small files that inflate
    honestly."""
    out = Path(folder)
    mib = 1024 * 1024
    for count in (4096, 4097):
        write(out / f"members-{count}.zip", {f"m{i}": b"x" for i in range(count)},
              zipfile.ZIP_DEFLATED)
    with zipfile.ZipFile(out / "member-over-limit.zip", "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("edge.bin", bytes(80 * mib))
        archive.writestr("over.bin", bytes(80 * mib + 1))
        archive.writestr("other.txt", b"untouched")
    with zipfile.ZipFile(out / "inflates-past-limit.zip", "w", zipfile.ZIP_DEFLATED) as archive:
        for i in range(7):
            archive.writestr(f"part{i}.bin", bytes(75 * mib))


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[2] == "limits":
        limits(sys.argv[1])
    else:
        main(sys.argv[1])
