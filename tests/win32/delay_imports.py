#!/usr/bin/env python3
"""The delay-load tables of a 64-bit PE file, and whether the helper can write them.

    delay_imports.py EXE

At the first call into a delay-loaded DLL the helper linked into the program
writes the DLL's module handle and the resolved addresses into the program's
own image. Nothing makes those pages writable for it, so a table in a
read-only section is an access violation at that first call, on Windows as
under Wine. Prints one line per delay-loaded DLL; the status is 1 when any
table lies where the helper cannot write, 2 when the file cannot be read.

GNU ld leaves the Delay Import Directory entry empty, so the descriptors are
found by their shape as well: attributes 1 (addresses are RVAs), a DLL name,
and a module handle, an address table and a name table inside the image.
"""
import re
import struct
import sys

SCN_CNT_UNINITIALIZED = 0x80
SCN_MEM_EXECUTE = 0x20000000
SCN_MEM_WRITE = 0x80000000
DELAY_DIRECTORY = 13


class Image:
    def __init__(self, data):
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError("not a 64-bit image")
        self.base = struct.unpack_from("<Q", data, optional + 24)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 112 + 8 * i)
                            for i in range(struct.unpack_from("<I", data, optional + 108)[0])]
        self.data = data
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
            vsize, rva, rawsize, raw = struct.unpack_from("<IIII", data, at + 8)
            flags = struct.unpack_from("<I", data, at + 36)[0]
            self.sections.append((name, rva, max(vsize, rawsize), raw, rawsize, flags))

    def section(self, rva):
        for s in self.sections:
            if s[1] <= rva < s[1] + s[2]:
                return s
        return None

    def read(self, rva, size):
        """The bytes at RVA as the file holds them, or None outside the file."""
        s = self.section(rva)
        if s is None or rva + size > s[1] + s[4] or s[5] & SCN_CNT_UNINITIALIZED:
            return None
        at = s[3] + rva - s[1]
        return self.data[at:at + size]

    def c_string(self, rva, limit=260):
        raw = self.read(rva, 1)
        if raw is None:
            return None
        s = self.section(rva)
        at = s[3] + rva - s[1]
        end = self.data.find(b"\0", at, at + limit)
        return None if end < 0 else self.data[at:end].decode("latin-1")


def descriptor_at(image, rva):
    raw = image.read(rva, 32)
    if raw is None:
        return None
    attributes, name, module, iat, names, _bound, _unload, _stamp = struct.unpack("<8I", raw)
    if attributes != 1 or 0 in (name, module, iat, names):
        return None
    dll = image.c_string(name)
    if dll is None or not re.fullmatch(r"[A-Za-z0-9_.-]+\.(dll|drv)", dll, re.I):
        return None
    if image.section(module) is None or image.read(iat, 8) is None or image.read(names, 8) is None:
        return None
    return dll, module, iat, names


def descriptors(image):
    """Every delay-load descriptor: from the directory if the linker set it, else by scanning."""
    start, size = image.directories[DELAY_DIRECTORY] if len(image.directories) > DELAY_DIRECTORY else (0, 0)
    if start:
        found = []
        while (d := descriptor_at(image, start + 32 * len(found))) is not None:
            found.append(d)
        return found
    found = []
    for name, rva, _size, _raw, rawsize, flags in image.sections:
        if flags & SCN_CNT_UNINITIALIZED:
            continue
        for at in range(rva, rva + rawsize - 31, 4):
            if (d := descriptor_at(image, at)) is not None:
                found.append(d)
    return found


def table_length(image, names):
    """Entries of a name table up to its terminating zero: the address table has as many."""
    count = 0
    while (raw := image.read(names + 8 * count, 8)) is not None and struct.unpack("<Q", raw)[0]:
        count += 1
    return count


def main(path):
    try:
        with open(path, "rb") as f:
            image = Image(f.read())
    except (OSError, ValueError, struct.error) as e:
        print(f"cannot read {path}: {e}")
        return 2
    found = descriptors(image)
    if not found:
        print("no delay-loaded DLL")
        return 0
    status = 0
    for dll, module, iat, names in found:
        count = table_length(image, names)
        where = []
        for what, rva, size in (("module handle", module, 8), ("address table", iat, 8 * max(count, 1))):
            first, last = image.section(rva), image.section(rva + size - 1)
            writable = first is not None and first is last and first[5] & SCN_MEM_WRITE
            where.append(f"{what} in {first[0] if first else '?'}"
                         f"{'' if writable else ' (read-only)'}")
            status |= 0 if writable else 1
        # Until resolved, each entry leads to the code that calls the helper:
        # an entry of another table or a zero is a call into nowhere.
        for i in range(count):
            target = struct.unpack("<Q", image.read(iat + 8 * i, 8) or bytes(8))[0] - image.base
            code = image.section(target) if 0 <= target < 1 << 32 else None
            if code is None or not code[5] & SCN_MEM_EXECUTE:
                where.append(f"entry {i} leads to {target + image.base:#x}, not to code")
                status |= 1
        print(f"{dll}: {count} function{'' if count == 1 else 's'}, " + ", ".join(where))
    return status


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip())
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
