#!/usr/bin/env bash
# Makes the station window's pictures in docs/ again:
#   station-it.png          in Italian, full screen on a 1366x768 screen under
#                           Xvfb, eight slots on virtual programmers after a round
#                           in which one programmer was pulled mid-download
#   station.png             in English, after a round with a pulled programmer
#   station-16-slots-100.png, station-16-slots-150.png
#                           sixteen slots, every kind of failure on some tile, at
#                           100 % and 150 % scaling
#   station-lock.png        a station file with sha256: the lock in the header
#   station-question.png    the closing question during a round
# Each is the picture a test takes at that point (StationScreenTest,
# StationWindowTest).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
pictures="$PWD/build/pictures"
rm -rf "$pictures" build/tests/station-it.png build/tests/station.png
mkdir -p "$pictures"
ctest --test-dir build --output-on-failure -R '^(StationScreenItalianOnXvfb|StationWindowOnXvfb)$'
cp build/tests/station-it.png build/tests/station.png docs/
screen="offscreen:configfile=$PWD/tests/support/screen-1366x768.json"
QT_QPA_PLATFORM="$screen" QZ20_SCREEN_PICTURES="$pictures" build/tests/StationScreenTest \
  --gtest_filter='*ReadFromTwoMetres*:*LocksTheWindow*:*ClosingQuestion*'
QT_QPA_PLATFORM="$screen" QT_SCALE_FACTOR=1.5 QZ20_SCREEN_PICTURES="$pictures" \
  build/tests/StationScreenTest --gtest_filter='*ReadFromTwoMetres*'
for name in station-16-slots-100 station-16-slots-150 station-lock station-question; do
  cp "$pictures/$name.png" docs/
done
file docs/station*.png
