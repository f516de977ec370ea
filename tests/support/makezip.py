#!/usr/bin/env python3
"""Makes a zip with Python's zipfile, for the tests of the zip reader.

usage: makezip.py ZIP [--stream] [--force-zip64] [--zip64-limit N] [--comment TEXT] MEMBER...

MEMBER is METHOD:NAME=FILE, METHOD "stored" or "deflated"; a NAME ending in
"/" is a folder (give no "=FILE"). --stream writes the zip as to a pipe
(sizes and CRC-32 in data descriptors after the data); --force-zip64 gives
every member ZIP64 sizes in its local header; --zip64-limit lowers the size
above which zipfile writes ZIP64 fields (2 GiB - 1) and the count of members
above which it writes the ZIP64 end records (65535), as Python's own tests do,
so that small members get every ZIP64 field of the central directory.
"""
import argparse
import zipfile


class Unseekable:
    """A file that can only be written on, as a pipe."""

    def __init__(self, file):
        self.file = file

    def write(self, data):
        return self.file.write(data)

    def flush(self):
        self.file.flush()


def add(archive, member, force_zip64):
    method, _, rest = member.partition(":")
    compression = {"stored": zipfile.ZIP_STORED, "deflated": zipfile.ZIP_DEFLATED}[method]
    name, _, path = rest.partition("=")
    if name.endswith("/"):
        archive.writestr(name, b"")
        return
    info = zipfile.ZipInfo(name, date_time=(2024, 3, 7, 9, 5, 0))
    info.compress_type = compression
    with open(path, "rb") as source, archive.open(info, "w", force_zip64=force_zip64) as written:
        written.write(source.read())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zip")
    parser.add_argument("--stream", action="store_true")
    parser.add_argument("--force-zip64", action="store_true")
    parser.add_argument("--zip64-limit", type=int)
    parser.add_argument("--comment", default="")
    parser.add_argument("members", nargs="+")
    args = parser.parse_args()
    if args.zip64_limit is not None:
        zipfile.ZIP64_LIMIT = args.zip64_limit
        zipfile.ZIP_FILECOUNT_LIMIT = args.zip64_limit
    with open(args.zip, "wb") as file:
        target = Unseekable(file) if args.stream else file
        with zipfile.ZipFile(target, "w", allowZip64=True) as archive:
            archive.comment = args.comment.encode()
            for member in args.members:
                add(archive, member, args.force_zip64)


main()
