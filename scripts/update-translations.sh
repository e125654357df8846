#!/usr/bin/env bash
# Brings every text of our own that goes through tr() or is a core Phrase
# into the Italian translation, translations/qz20_it.ts: a new text comes in
# unfinished until someone translates it by hand (with Qt Linguist, or in the
# file), a text no longer in the sources goes. The build turns the file into
# the .qm the programs carry.
#   bash scripts/update-translations.sh [FILE.ts]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
lupdate="${LUPDATE:-/usr/lib/qt6/bin/lupdate}"
ts="$(realpath -m "${1:-$root/translations/qz20_it.ts}")"
cd "$root"
"$lupdate" -silent -locations none -no-obsolete -source-language en -target-language it_IT -I . \
  -tr-function-alias translate+=Phrase \
  image prepare serial control station ui stationui -ts "$ts"
