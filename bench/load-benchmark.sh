#!/usr/bin/env bash
# Loading benchmark: a firmware file covering 0x8000-0xFFFFFF (about 40 MB of
# S2 text, 16 MB of data) is loaded and packetized by qz20, and converted to
# binary by srec_cat, three times each. Prints the best wall time of each, the
# ratio, and qz20's peak memory.
# Goal: qz20 takes at most 0.25 of srec_cat's time and at most 64 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/big.mot"

srec_cat -generate 0x8000 0x1000000 -random \
  -execution-start-address 0x8000 \
  -o "$file" -motorola -address-length=3 -output-block-size=32
echo "file: $(stat -c %s "$file") bytes, $(wc -l < "$file") lines"

best_qz20=999 best_srec=999 peak=0
for _ in 1 2 3; do
  read -r _ seconds _ kib _ _ < <("$build_dir/bench/qz20-bench-load" "$file")
  best_qz20=$(awk -v a="$best_qz20" -v b="$seconds" 'BEGIN { print (b < a) ? b : a }')
  peak=$(( kib > peak ? kib : peak ))

  start=$(date +%s.%N)
  srec_cat "$file" -o /dev/null -binary
  end=$(date +%s.%N)
  best_srec=$(awk -v a="$best_srec" -v s="$start" -v e="$end" 'BEGIN { t = e - s; print (t < a) ? t : a }')
done

awk -v q="$best_qz20" -v s="$best_srec" -v p="$peak" 'BEGIN {
  printf "qz20 load+packetize: %.3f s\nsrec_cat -binary:    %.3f s\nratio: %.3f (goal <= 0.25)\n", q, s, q / s
  printf "qz20 peak memory: %.1f MiB (goal <= 64)\n", p / 1024
}'
