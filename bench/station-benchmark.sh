#!/usr/bin/env bash
# Station benchmark: sixteen virtual programmers on pseudo-terminals and a
# 64 KiB image, one round of `qz20-cli station`, printed beside a single
# `qz20-cli download` in the same run; then the same sixteen slots in process,
# on links that hold every write for its time on a 57600-baud line.
# The pace comes from the host's own write record (QZ20_WRITE_RECORD), never
# from the arrival times at the virtual programmers, which a pseudo-terminal
# delays by whatever it likes (those are shown too, as what they are).
# Goals: every slot within 1 % of its ideal ticks x 20 ms, p99 gap between
# writes at most 25 ms for the worst slot, no write entering write() before
# the one before has had its line time, the round's wall time at most 1.02 x
# one slot's ideal, qz20's CPU at most 10 % of one core. Gaps below 15 ms are
# counted with their cause.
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
    --expect "$work/image.mot" > "$work/$1.out" 2> "$work/$1.err" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$1.out" ] && break; sleep 0.1; done
  device="$(head -n 1 "$work/$1.out")"
}

# One download, as the window makes it.
start_sim single
QZ20_WRITE_RECORD="$work/single-writes.jsonl" /usr/bin/time -f "%e %U %S" -o "$work/single.time" \
  "$build_dir/app/qz20-cli" download "$work/image.mot" --port "$device" 2> /dev/null

# The station: one round on every slot at once.
ports=()
for slot in $(seq "$slots"); do
  start_sim "slot$slot"
  ports+=(--port "$device")
done
QZ20_WRITE_RECORD="$work/station-writes.jsonl" /usr/bin/time -f "%e %U %S" -o "$work/station.time" \
  "$build_dir/app/qz20-cli" station "$work/image.mot" "${ports[@]}" \
  --log "$work/log.jsonl" > "$work/station.out" 2> /dev/null || true
for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
pids=()

echo "A single download (qz20-cli download), from the host's write record:"
python3 bench/host_pace.py "$work/single-writes.jsonl" single || true
echo
echo "The station, $slots slots (qz20-cli station), from the host's write record:"
python3 bench/host_pace.py "$work/station-writes.jsonl" slot || true

python3 - "$work" "$slots" <<'PY'
import json, sys
work, slots = sys.argv[1], int(sys.argv[2])

def cpu(name):
    wall, user, system = map(float, open(f"{work}/{name}.time").read().split())
    return wall, user + system

reports = [json.load(open(f"{work}/slot{slot}.json")) for slot in range(1, slots + 1)]
single = json.load(open(f"{work}/single.json"))
matched = sum(1 for report in reports if report.get("expect", {}).get("match"))
violations = sum(len(report["violations"]) for report in reports)
print(f"\nthe virtual programmers: {matched} of {slots} received exactly the image "
      f"(single: {single.get('expect', {}).get('match')}), protocol violations {violations}")
observed = [report["observed_timing"] for report in reports]
print(f"observed at the devices, no verdict: arrival gap min {min(o['gap_ms']['min'] for o in observed):.2f} "
      f"ms, worst p99 {max(o['gap_ms']['p99'] for o in observed):.2f} ms, worst max "
      f"{max(o['gap_ms']['max'] for o in observed):.2f} ms")
ideal = observed[0]["ideal_ms"]
wall, used = cpu("single")
print(f"qz20-cli download CPU {used:.2f} s of {wall:.2f} s wall: {used / wall * 100:.1f} %")
wall, used = cpu("station")
print(f"round wall {wall:.2f} s = {wall * 1000 / ideal:.3f} x one slot's ideal (goal <= 1.02; it "
      f"includes start-up, identification and the log)")
print(f"qz20-cli station CPU {used:.2f} s of {wall:.2f} s wall: {used / wall * 100:.1f} % of one "
      f"core (goal <= 10 %)")
PY

echo
echo "The same slots in process, on links that hold each write for its line time:"
"$build_dir/bench/qz20-bench-station-linetime" "$work/image.mot" "$slots" | tail -3
