#!/usr/bin/env bash
# Download benchmark: a 64 KiB image downloaded by qz20-cli to the virtual
# programmer over a real pseudo-terminal, at the real 20 ms pacing.
# Prints, from the host's own write record (QZ20_WRITE_RECORD), the download's
# total time against the ideal (ticks x 20 ms), the p99 gap between writes and
# the writes that came before the one before had its line time; and qz20-cli's
# CPU time against its wall time.
# Goals: within 1 % of the ideal, p99 gap at most 25 ms, no write too close,
# CPU at most 5 % of wall.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build}"
source scripts/virtual-programmer.sh

# The machine's own floor: an idle 20 ms timer, for comparison.
"$build_dir/bench/qz20-bench-timer" 500

srec_cat -generate 0x10000 0x20000 -random -o "$work/image.mot" \
  -motorola -address-length=3 -output-block-size=32

start_virtual_programmer "$build_dir/app/qz20-sim" --report "$work/report.json" \
  --idle-timeout 600 --expect "$work/image.mot"

QZ20_WRITE_RECORD="$work/writes.jsonl" /usr/bin/time -f "%e %U %S" -o "$work/time" \
  "$build_dir/app/qz20-cli" download "$work/image.mot" --port "$device" 2> "$work/cli.err"
stop_virtual_programmer || true
python3 bench/host_pace.py "$work/writes.jsonl" || true

read -r wall user sys < "$work/time"
python3 - "$work/report.json" "$wall" "$user" "$sys" <<'PY' 2>/dev/null || jq . "$work/report.json"
import json, sys
report = json.load(open(sys.argv[1]))
wall, user, system = map(float, sys.argv[2:5])
gaps = report["observed_timing"]["gap_ms"]
print(f"observed at the device, no verdict: arrival gaps min {gaps['min']:.2f} median "
      f"{gaps['median']:.2f} p99 {gaps['p99']:.2f} max {gaps['max']:.2f} ms")
print(f"qz20-cli CPU {user + system:.2f} s of {wall:.2f} s wall: "
      f"{(user + system) / wall * 100:.2f} % (goal <= 5 %)")
print(f"violations: {len(report['violations'])}, image matches: {report.get('expect', {}).get('match')}")
PY
