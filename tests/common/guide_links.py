#!/usr/bin/python3
"""Checks that every link and picture of a shipped user guide resolves inside
what ships: a picture is embedded or a file beside the page, a link goes to
an anchor of the page or to a file beside it. Nothing may point outside,
to the network or to the folder the guide was built in.

  guide_links.py PAGE.html...

Prints what each page holds; exit status 1 when anything does not resolve.
"""
import html.parser
import os
import sys
import urllib.parse


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.links, self.pictures = set(), [], []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for name in ("id", "name"):
            if attrs.get(name):
                self.ids.add(attrs[name])
        if attrs.get("href") is not None:
            self.links.append(attrs["href"])
        if attrs.get("src") is not None:
            self.pictures.append(attrs["src"])


def read(path):
    page = Page()
    with open(path, encoding="utf-8") as f:
        page.feed(f.read())
    return page


def faults(path):
    page = read(path)
    folder = os.path.dirname(os.path.abspath(path))
    found = []
    for ref in page.links + page.pictures:
        if ref.startswith("data:"):
            continue
        parts = urllib.parse.urlsplit(ref)
        if parts.scheme or parts.netloc or parts.path.startswith("/"):
            found.append(f"{ref[:80]}: points outside the shipped files")
            continue
        target = os.path.normpath(os.path.join(folder, urllib.parse.unquote(parts.path)))
        if parts.path and not target.startswith(folder + os.sep):
            found.append(f"{ref}: leaves the guide's folder")
        elif parts.path and not os.path.isfile(target):
            found.append(f"{ref}: no such file")
        # "#top" is the top of the page for every browser, with no element of
        # that name (newer docutils link the contents' title to it).
        elif parts.fragment and parts.fragment.lower() != "top":
            ids = read(target).ids if parts.path else page.ids
            if parts.fragment not in ids:
                found.append(f"{ref}: no such anchor")
    print(f"{path}: {len(page.links)} links, {len(page.pictures)} pictures")
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bad = [f"{path}: {fault}" for path in sys.argv[1:] for fault in faults(path)]
    for line in bad:
        print("FAIL:", line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
