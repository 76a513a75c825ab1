#!/bin/sh
# Packs the staged folder NAME (in the current folder) into ZIP: its entries
# in one order whatever the file system lists first, and their times in UTC
# (a zip keeps local times, without a zone), with no extra fields (owner,
# Unix times).
#   zip-stage.sh NAME ZIP
set -eu
rm -f "$2"
find "$1" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$2"
