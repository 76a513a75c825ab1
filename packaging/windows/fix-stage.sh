#!/bin/sh
# Gives the staged Windows release files what every build of the same commit
# gives them: fixed modes (the zip keeps them), and the commit's time
# (SOURCE_DATE_EPOCH, when set) as each file's time, which the zip and the
# installer keep too.
#   fix-stage.sh STAGE
set -eu
stage=$1
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage" "$stage/Velkin.exe"
[ -z "${SOURCE_DATE_EPOCH:-}" ] || find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
