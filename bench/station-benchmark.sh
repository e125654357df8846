#!/usr/bin/env bash
# Station benchmark: sixteen virtual programmers on pseudo-terminals and a
# 64 KiB image, one round of `qz20-cli station`, printed beside a single
# `qz20-cli download` in the same run; then the same sixteen slots in process,
# on links that hold every write for its time on a 57600-baud line.
# Goals: every slot within 1 % of its ideal ticks x 20 ms, p99 gap between
# writes at most 25 ms for the worst slot, the round's wall time at most 1.02 x
# one slot's ideal, qz20's CPU at most 10 % of one core.
#   bash bench/station-benchmark.sh [SLOTS]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build}"
slots="${1:-16}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

srec_cat -generate 0x20000 0x30000 -random -o "$work/image.mot" \
  -motorola -address-length=3 -output-block-size=32

# start_sim NAME: a virtual programmer whose report goes to NAME.json; sets `device`.
start_sim() {
  "$build_dir/app/qz20-sim" --report "$work/$1.json" --idle-timeout 600 \
    --expect "$work/image.mot" > "$work/$1.out" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$1.out" ] && break; sleep 0.1; done
  device="$(head -n 1 "$work/$1.out")"
}

# One download, as the window makes it.
start_sim single
/usr/bin/time -f "%e %U %S" -o "$work/single.time" \
  "$build_dir/app/qz20-cli" download "$work/image.mot" --port "$device" 2> /dev/null

# The station: one round on every slot at once.
ports=()
for slot in $(seq "$slots"); do
  start_sim "slot$slot"
  ports+=(--port "$device")
done
/usr/bin/time -f "%e %U %S" -o "$work/station.time" \
  "$build_dir/app/qz20-cli" station "$work/image.mot" "${ports[@]}" \
  --log "$work/log.jsonl" > "$work/station.out" 2> /dev/null || true
for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
pids=()

python3 - "$work" "$slots" <<'PY'
import json, sys
work, slots = sys.argv[1], int(sys.argv[2])

def line(name, report):
    timing = report["observed_timing"]
    ratio = timing["download_ms"] / timing["ideal_ms"]
    gaps = timing["gap_ms"]
    print(f"{name:8} download {timing['download_ms']:7.0f} ms  ideal {timing['ideal_ms']:7.0f} ms"
          f"  {(ratio - 1) * 100:+6.2f} %  gap median {gaps['median']:5.2f} p99 {gaps['p99']:6.2f}"
          f" max {gaps['max']:6.2f} ms  violations {len(report['violations'])}"
          f"  match {report.get('expect', {}).get('match')}")
    return ratio, gaps["p99"], timing["ideal_ms"]

def cpu(name):
    wall, user, system = map(float, open(f"{work}/{name}.time").read().split())
    return wall, user + system

print("A single download (qz20-cli download):")
line("single", json.load(open(f"{work}/single.json")))
wall, used = cpu("single")
print(f"  qz20-cli CPU {used:.2f} s of {wall:.2f} s wall: {used / wall * 100:.1f} %")

print(f"\nThe station, {slots} slots (qz20-cli station):")
worst_ratio, worst_p99, ideal = 0, 0, 0
for slot in range(1, slots + 1):
    ratio, p99, ideal = line(f"slot {slot}", json.load(open(f"{work}/slot{slot}.json")))
    worst_ratio, worst_p99 = max(worst_ratio, ratio), max(worst_p99, p99)
wall, used = cpu("station")
print(f"worst slot {(worst_ratio - 1) * 100:+.2f} % of its ideal (goal within 1 %), "
      f"worst p99 gap {worst_p99:.2f} ms (goal <= 25)")
print(f"round wall {wall:.2f} s = {wall * 1000 / ideal:.3f} x one slot's ideal (goal <= 1.02; it "
      f"includes start-up, identification and the log)")
print(f"qz20-cli station CPU {used:.2f} s of {wall:.2f} s wall: {used / wall * 100:.1f} % of one "
      f"core (goal <= 10 %)")
PY

echo
echo "The same slots in process, on links that hold each write for its line time:"
"$build_dir/bench/qz20-bench-station-linetime" "$work/image.mot" "$slots" | tail -3
