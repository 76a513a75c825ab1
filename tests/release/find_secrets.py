#!/usr/bin/env python3
"""Looks through every file under the folders for the secrets' bytes: each
secret file whole, and each line of a PEM file's body (a key copied as
text), besides any PEM private key at all. Prints each find; exits 1 on
any.
    find_secrets.py SECRET_FILE... -- FOLDER...
"""
import os
import sys


def needles(paths):
    found = [b"PRIVATE " + b"KEY-----"]  # split, so that this file holds none
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        found.append(data)
        if data.startswith(b"-----BEGIN"):
            found += [line for line in data.splitlines() if len(line) >= 40]
    return [n for n in found if n]


def main():
    split = sys.argv.index("--")
    secrets, folders = sys.argv[1:split], sys.argv[split + 1:]
    wanted = needles(secrets)
    finds = 0
    for folder in folders:
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                with open(path, "rb") as f:
                    data = f.read()
                for i, needle in enumerate(wanted):
                    if needle in data:
                        print(f"{path}: holds {'a private key' if i == 0 else 'a secret'}")
                        finds += 1
                        break
    print(f"{finds} files with key material")
    return 1 if finds else 0


if __name__ == "__main__":
    sys.exit(main())
