#!/usr/bin/env python3
"""Sets the Installed-Size of the .deb packages that cpack made from what
they hold, counted as dpkg-gencontrol counts it: each file's and symbolic
link's size in KiB rounded up, and 1 for each folder (the top one too) and
other entry. cpack adds up the sizes that the file system gives, those of
the folders too (4096 bytes each on ext4, tens of bytes on tmpfs) and a
symbolic link's target's, so the same package made on another file system
would differ.

Only the control file's Installed-Size line changes: the control archive
is edited in place and compressed again as cpack compressed it, and every
other byte of the package stays as cpack wrote it.
  installed_size.py DEB...
"""
import gzip
import io
import re
import sys
import tarfile
import zlib

AR_MAGIC = b"!<arch>\n"
AR_HEADER = 60
TAR_BLOCK = 512


def ar_members(deb):
    """(header offset, name, data) of each member of the ar archive."""
    if not deb.startswith(AR_MAGIC):
        raise ValueError("not an ar archive")
    at = len(AR_MAGIC)
    while at < len(deb):
        header = deb[at:at + AR_HEADER]
        size = int(header[48:58])
        yield at, header[:16].decode().strip(), deb[at + AR_HEADER:at + AR_HEADER + size]
        at += AR_HEADER + size + size % 2


def installed_size(data_tar):
    kib = 1  # the package's top folder, which cpack's archive has no entry for
    with tarfile.open(fileobj=io.BytesIO(data_tar), mode="r:*") as tar:
        for entry in tar:
            if entry.name in (".", "./"):
                continue
            if entry.isreg():
                kib += -(-entry.size // 1024)
            elif entry.issym():
                kib += -(-len(entry.linkname.encode()) // 1024)
            elif not entry.islnk():  # a hard link's file is counted once
                kib += 1
    return kib


def deflate(raw, header):
    """raw compressed as cpack's gzip did (zlib's default level), behind
    cpack's own gzip header."""
    if header[3] != 0:
        raise ValueError("the gzip header has optional fields")
    packer = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, -zlib.MAX_WBITS)
    body = packer.compress(raw) + packer.flush()
    return header[:10] + body + zlib.crc32(raw).to_bytes(4, "little") + len(raw).to_bytes(4, "little")


def with_control(control_tar_gz, edit):
    """The control archive with ./control replaced by edit(./control)."""
    raw = gzip.decompress(control_tar_gz)
    with tarfile.open(fileobj=io.BytesIO(raw), mode="r:") as tar:
        entries = tar.getmembers()
        end = tar.offset
    entry = next(e for e in entries if e.name in ("./control", "control"))
    if entry.offset_data != entry.offset + TAR_BLOCK:
        raise ValueError("its control file has extended tar headers")
    old = raw[entry.offset_data:entry.offset_data + entry.size]
    after = entry.offset_data + -(-entry.size // TAR_BLOCK) * TAR_BLOCK

    def archive(control):
        header = bytearray(raw[entry.offset:entry.offset + TAR_BLOCK])
        header[124:136] = b"%011o\0" % len(control)
        header[148:156] = b" " * 8
        header[148:156] = b"%06o\0 " % sum(header)
        padded = control.ljust(-(-len(control) // TAR_BLOCK) * TAR_BLOCK, b"\0")
        # Two zero blocks end the archive.
        return raw[:entry.offset] + header + padded + raw[after:end] + bytes(2 * TAR_BLOCK)

    # The archive and its compression made again as they are must be what
    # cpack wrote, or this does not know how cpack writes them.
    if archive(old) != raw or deflate(raw, control_tar_gz) != control_tar_gz:
        raise ValueError("its control archive is not laid out as expected")
    return deflate(archive(edit(old)), control_tar_gz)


def mend(path):
    with open(path, "rb") as f:
        deb = f.read()
    members = list(ar_members(deb))
    data = next(d for _, name, d in members if name.startswith("data.tar"))
    kib = installed_size(data)

    def edit(control):
        text, count = re.subn(rb"^Installed-Size: \d+$", b"Installed-Size: %d" % kib, control, flags=re.M)
        if count != 1:
            raise ValueError("its control file has no single Installed-Size")
        return text

    at, _, control = next(m for m in members if m[1] == "control.tar.gz")
    new = with_control(control, edit)
    header = deb[at:at + AR_HEADER]
    header = header[:48] + b"%-10d" % len(new) + header[58:]
    after = at + AR_HEADER + len(control) + len(control) % 2
    deb = deb[:at] + header + new + b"\n" * (len(new) % 2) + deb[after:]
    with open(path, "wb") as f:
        f.write(deb)


def main(paths):
    for path in paths:
        try:
            mend(path)
        except (ValueError, StopIteration, tarfile.TarError, zlib.error, OSError) as error:
            print(f"installed_size.py: {path}: {error or 'no data or control archive'}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
