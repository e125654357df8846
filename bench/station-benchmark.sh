#!/usr/bin/env bash
# Station benchmark: SLOTS virtual programmers (default sixteen) and a 64 KiB
# image. First a single `qz20-cli download`, then one round of `qz20-cli
# station` on pseudo-terminals, then the same round in process
# (qz20-bench-station-ports) on pseudo-terminals and on emulated 57600-baud
# adapters, whose queue and drain answer at the line's rate below the serial
# port, as a USB adapter's do (a pseudo-terminal drains at once).
# The pace comes from the host's own write record (QZ20_WRITE_RECORD), never
# from the arrival times at the virtual programmers, which a pseudo-terminal
# delays by whatever it likes (those are shown too, as what they are).
# Goals: every slot within 1 % of its ideal ticks x 20 ms, p99 gap between
# writes at most 25 ms for the worst slot, no write entering write() before
# the one before has had its line time, the round's wall time at most 1.02 x
# one slot's ideal, qz20's CPU at most 10 % of one core; from the round's
# start, every slot's "V" within 30 ms and its stream's first byte within
# 150 ms. Gaps below 15 ms are counted with their cause; the in-process runs
# also give what each write cost its thread (CPU time and wake-ups).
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

# start_slots PHASE: SLOTS virtual programmers; sets `ports`.
start_slots() {
  ports=()
  for slot in $(seq "$slots"); do
    start_sim "$1-slot$slot"
    ports+=(--port "$device")
  done
}

stop_sims() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}

# received PHASE: what the virtual programmers of a phase received and saw.
received() {
  python3 - "$work" "$slots" "$1" <<'PY'
import json, sys
work, slots, phase = sys.argv[1], int(sys.argv[2]), sys.argv[3]
reports = [json.load(open(f"{work}/{phase}-slot{slot}.json")) for slot in range(1, slots + 1)]
matched = sum(1 for report in reports if report.get("expect", {}).get("match"))
violations = sum(len(report["violations"]) for report in reports)
observed = [report["observed_timing"] for report in reports]
print(f"the virtual programmers: {matched} of {slots} received exactly the image, protocol "
      f"violations {violations}; observed at the devices, no verdict: arrival gap min "
      f"{min(o['gap_ms']['min'] for o in observed):.2f} ms, worst p99 "
      f"{max(o['gap_ms']['p99'] for o in observed):.2f} ms")
PY
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

# One download, as the window makes it.
start_sim single
QZ20_WRITE_RECORD="$work/single-writes.jsonl" /usr/bin/time -f "%e %U %S" -o "$work/single.time" \
  "$build_dir/app/qz20-cli" download "$work/image.mot" --port "$device" 2> /dev/null
stop_sims
echo "A single download (qz20-cli download), from the host's write record:"
python3 bench/host_pace.py "$work/single-writes.jsonl" single || true
python3 - "$work" <<'PY'
import json, sys
wall, user, system = map(float, open(f"{sys.argv[1]}/single.time").read().split())
single = json.load(open(f"{sys.argv[1]}/single.json"))
print(f"received exactly the image: {single.get('expect', {}).get('match')}; qz20-cli download "
      f"CPU {user + system:.2f} s of {wall:.2f} s wall: {(user + system) / wall * 100:.1f} %")
PY

# The station: one round on every slot at once.
start_slots cli
QZ20_WRITE_RECORD="$work/cli-writes.jsonl" /usr/bin/time -f "%e %U %S" -o "$work/cli.time" \
  "$build_dir/app/qz20-cli" station "$work/image.mot" "${ports[@]}" \
  --log "$work/cli-log.jsonl" > "$work/cli.out" 2> /dev/null || true
stop_sims
echo
echo "The station, $slots slots (qz20-cli station on pseudo-terminals), from the host's write record:"
python3 bench/host_pace.py "$work/cli-writes.jsonl" slot || true
received cli
python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
wall, user, system = map(float, open(f"{work}/cli.time").read().split())
ideal = json.load(open(f"{work}/cli-slot1.json"))["observed_timing"]["ideal_ms"]
print(f"round wall {wall:.2f} s = {wall * 1000 / ideal:.3f} x one slot's ideal (goal <= 1.02; it "
      f"includes the program's start, the checks and the log)")
print(f"qz20-cli station CPU {user + system:.2f} s of {wall:.2f} s wall: "
      f"{(user + system) / wall * 100:.1f} % of one core, the host's record included")
PY

# The same round without the host's record, which costs a line in a file per
# write: qz20's own CPU.
start_slots bare
/usr/bin/time -f "%e %U %S" -o "$work/bare.time" \
  "$build_dir/app/qz20-cli" station "$work/image.mot" "${ports[@]}" \
  --log "$work/bare-log.jsonl" > "$work/bare.out" 2> /dev/null || true
stop_sims
received bare
python3 - "$work" <<'PY'
import sys
wall, user, system = map(float, open(f"{sys.argv[1]}/bare.time").read().split())
print(f"without the host's record: qz20-cli station CPU {user + system:.2f} s of {wall:.2f} s "
      f"wall: {(user + system) / wall * 100:.1f} % of one core (goal <= 10 %)")
PY

# The same round in process, from the round's start, on each kind of port.
for kind in pty emulated; do
  start_slots "$kind"
  option=()
  [ "$kind" = emulated ] && option=(--emulated)
  echo
  QZ20_WRITE_RECORD="$work/$kind-writes.jsonl" "$build_dir/bench/qz20-bench-station-ports" \
    "$work/image.mot" "${ports[@]}" --log "$work/$kind-log.jsonl" "${option[@]}" || true
  stop_sims
  python3 bench/host_pace.py "$work/$kind-writes.jsonl" slot | tail -4 || true
  received "$kind"
  # Again without the host's record and the measures of each write: qz20's own CPU.
  start_slots "$kind-bare"
  "$build_dir/bench/qz20-bench-station-ports" "$work/image.mot" "${ports[@]}" \
    --log "$work/$kind-bare-log.jsonl" "${option[@]}" --bare || true
  stop_sims
  received "$kind-bare"
done
