#!/usr/bin/env bash
# Makes docs/station-it.png again: the station window in Italian, full screen
# on a 1366x768 screen under Xvfb, eight slots on virtual programmers after a
# round in which one programmer was pulled mid-download. The picture is the
# one the test StationScreenItalianOnXvfb takes at the end of that round.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
rm -f build/tests/station-it.png
ctest --test-dir build --output-on-failure -R '^StationScreenItalianOnXvfb$'
cp build/tests/station-it.png docs/station-it.png
echo "docs/station-it.png: $(file -b docs/station-it.png)"
