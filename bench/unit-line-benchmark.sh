#!/usr/bin/env bash
# Per-board data at the size of a line: the cost of patching each board next
# to a board's download, then 16 slots x 200 rounds of qz20-cli station with
# two pulled programmers and a kill -9 of the station in the middle (the test
# ALineKilledInTheMiddleIssuesNoValueTwice at full size: no value twice, every
# sent board holds its own value, the ledger and the log agree).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
SLOTS=${SLOTS:-16}
ROUNDS=${ROUNDS:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== patching per board"
srec_cat -generate 0x8000 0x8100 -random -o "$work/small.mot" -motorola -address-length=3
srec_cat -generate 0x8000 0x18000 -random -o "$work/64k.mot" -motorola -address-length=3
srec_cat -generate 0x8000 0x48000 -random -o "$work/256k.mot" -motorola -address-length=3
for file in small 64k 256k; do
  printf '%-6s ' "$file"
  "$BUILD_DIR/bench/qz20-bench-unit-patch" "$work/$file.mot" 0x8020
done

echo "== a line of $SLOTS slots, $ROUNDS rounds, killed in the middle"
start=$(date +%s)
QZ20_LINE_SLOTS=$SLOTS QZ20_LINE_ROUNDS=$ROUNDS \
  "$BUILD_DIR/tests/CliUnitTest" --gtest_filter='*LineKilledInTheMiddle*'
echo "seconds $(( $(date +%s) - start ))"
