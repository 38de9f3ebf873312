#!/usr/bin/env python3
"""Copies a zip archive with some members' bytes replaced by given files.

    replace_members.py source.zip target.zip member=file [member=file ...]

Members not named are copied unchanged; a named member that the source lacks
is added.
"""
import sys
import zipfile


def main():
    source, target, *pairs = sys.argv[1:]
    replacements = dict(pair.split("=", 1) for pair in pairs)
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as new:
        for info in old.infolist():
            if info.filename not in replacements:
                new.writestr(info, old.read(info.filename))
        for member, path in replacements.items():
            with open(path, "rb") as bytes_file:
                new.writestr(member, bytes_file.read())


if __name__ == "__main__":
    main()
