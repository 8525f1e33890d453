#!/usr/bin/env python3
"""Compares two builds' artefacts byte for byte and says where they differ.

    tests/reproducible_diff.py A B [NAME...]

A and B are two folders holding the same names (NAME..., or every file under A and B). For
each file it prints "same NAME" or "DIFFERS NAME: ...", and for a file that differs, where:
the member of a .deb's ar archive and the file of its tar, then the section of an ELF, PE
or WebAssembly file (or the field of a PE header) that holds the first byte that differs.
Ends with "N identical, M differ" and exits non-zero if any differ or are missing.
"""

import io
import lzma
import gzip
import struct
import sys
import tarfile
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree


def differences(a: bytes, b: bytes) -> list[int]:
    """The offsets at which A and B differ, over their common length."""
    return [i for i in range(min(len(a), len(b))) if a[i] != b[i]]


def ar_members(data: bytes) -> dict[str, tuple[bytes, bytes]] | None:
    """The members of an ar archive, each with its header and its bytes; None if it is none."""
    if not data.startswith(b"!<arch>\n"):
        return None
    members, at = {}, 8
    while at + 60 <= len(data):
        header = data[at:at + 60]
        name = header[:16].decode("ascii", "replace").strip().rstrip("/")
        size = int(header[48:58].decode("ascii").strip() or 0)
        members[name] = (header, data[at + 60:at + 60 + size])
        at += 60 + size + size % 2
    return members


def tar_members(name: str, data: bytes) -> dict[str, tuple[str, bytes]] | None:
    opener = {".xz": lzma.decompress, ".gz": gzip.decompress}.get(Path(name).suffix)
    if not name.startswith(("data.tar", "control.tar")) or opener is None:
        return None
    members = {}
    with tarfile.open(fileobj=io.BytesIO(opener(data))) as tar:
        for info in tar:
            content = tar.extractfile(info).read() if info.isfile() else b""
            meta = f"mode {info.mode:o}, owner {info.uname}/{info.gname}, time {info.mtime}"
            members[info.name] = (meta, content)
    return members


def elf_sections(data: bytes) -> list[tuple[str, int, int]]:
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    headers = [struct.unpack_from("<IIQQQQ", data, shoff + i * shentsize) for i in range(shnum)]
    strings = headers[shstrndx][4]
    name = lambda at: data[strings + at:data.index(b"\0", strings + at)].decode()  # noqa: E731
    sections = [(name(h[0]), h[4], h[5]) for h in headers if h[1] != 8]  # not SHT_NOBITS
    return sections + [("the section headers", shoff, shnum * shentsize)]


def pe_sections(data: bytes) -> list[tuple[str, int, int]]:
    pe, = struct.unpack_from("<I", data, 0x3C)
    count, = struct.unpack_from("<H", data, pe + 6)
    optional_size, = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    fields = [("the COFF header's time stamp", pe + 8, 4),
              ("the optional header's checksum", optional + 64, 4),
              ("the headers", 0, optional + optional_size + 40 * count)]
    for i in range(count):
        entry = optional + optional_size + 40 * i
        name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
        raw_size, raw_at = struct.unpack_from("<II", data, entry + 16)
        fields.append((name, raw_at, raw_size))
    return fields


def wasm_sections(data: bytes) -> list[tuple[str, int, int]]:
    names = ["custom", "type", "import", "function", "table", "memory", "global", "export",
             "start", "element", "code", "data", "data count"]

    def leb(at: int) -> tuple[int, int]:
        value = shift = 0
        while True:
            byte = data[at]
            value |= (byte & 0x7F) << shift
            at, shift = at + 1, shift + 7
            if byte < 0x80:
                return value, at

    sections, at = [], 8
    while at < len(data):
        kind = data[at]
        size, body = leb(at + 1)
        name = names[kind] if kind < len(names) else f"#{kind}"
        if kind == 0:
            length, start = leb(body)
            name = "custom " + data[start:start + length].decode("utf-8", "replace")
        sections.append((name + " section", at, body + size - at))
        at = body + size
    return sections


def where(data: bytes, offsets: list[int]) -> str:
    """The sections (or PE header fields) that hold OFFSETS, in the file's order."""
    try:
        if data.startswith(b"\x7fELF") and data[4] == 2:
            sections = elf_sections(data)
        elif data.startswith(b"MZ"):
            sections = pe_sections(data)
        elif data.startswith(b"\0asm"):
            sections = wasm_sections(data)
        else:
            return ""
    except (struct.error, IndexError, ValueError):
        return ""
    # Each offset is given to the first listed that holds it: a PE header's fields before
    # the headers.
    found = []
    for offset in offsets:
        name = next((n for n, start, size in sections if start <= offset < start + size), None)
        if name and name not in found:
            found.append(name)
    return ", in " + ", ".join(found) if found else ""


def explain(name: str, a: bytes, b: bytes) -> str:
    """Where A and B, the contents of the file or member NAME, differ."""
    members_a, members_b = ar_members(a), ar_members(b)
    if members_a is not None and members_b is not None:
        found = []
        for member in sorted(set(members_a) | set(members_b)):
            if member not in members_a or member not in members_b:
                found.append(f"ar member {member} is in one only")
                continue
            (header_a, body_a), (header_b, body_b) = members_a[member], members_b[member]
            if header_a[16:48] != header_b[16:48]:  # time, owner, group, mode
                found.append(f"ar member {member}'s header: {header_a[16:58].decode().split()} "
                             f"against {header_b[16:58].decode().split()}")
            if body_a != body_b:
                found.append(f"ar member {member}: " + explain(member, body_a, body_b))
        return "; ".join(found) or "the archive's own bytes"
    files_a, files_b = tar_members(name, a), tar_members(name, b)
    if files_a is not None and files_b is not None:
        if list(files_a) != list(files_b):
            return f"the files or their order: {list(files_a)} against {list(files_b)}"
        found = []
        for file, (meta_a, body_a) in files_a.items():
            meta_b, body_b = files_b[file]
            if meta_a != meta_b:
                found.append(f"file {file}: {meta_a}, against {meta_b}")
            if body_a != body_b:
                found.append(f"file {file}: " + explain(file, body_a, body_b))
        return "; ".join(found) or "the archive's own bytes (its headers or compression)"
    offsets = differences(a, b)
    if len(a) != len(b):
        first = offsets[0] if offsets else min(len(a), len(b))
        return f"{len(a)} bytes against {len(b)}, the first difference at {first:#x}"
    return f"{len(offsets)} bytes differ, the first at {offsets[0]:#x}{where(a, offsets)}"


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    a, b = Path(sys.argv[1]), Path(sys.argv[2])
    names = sys.argv[3:] or sorted(
        {str(p.relative_to(root)) for root in (a, b) for p in root.rglob("*") if p.is_file()})
    same = differ = 0
    for name in names:
        file_a, file_b = a / name, b / name
        if not file_a.is_file() or not file_b.is_file():
            print(f"DIFFERS {name}: made by one build only "
                  f"({file_a if file_a.is_file() else file_b})")
            differ += 1
            continue
        data_a, data_b = file_a.read_bytes(), file_b.read_bytes()
        if data_a == data_b:
            print(f"same {name}")
            same += 1
        else:
            print(f"DIFFERS {name}: {explain(name, data_a, data_b)}")
            differ += 1
    print(f"{same} identical, {differ} differ")
    return 1 if differ or not names else 0


if __name__ == "__main__":
    sys.exit(main())
