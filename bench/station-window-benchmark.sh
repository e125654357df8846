#!/usr/bin/env bash
# Station window benchmark: the window qz20-station (its own code, in
# qz20-bench-station-window) on SLOTS virtual programmers (default sixteen,
# also the first argument) and a 64 KiB image, one round started by Return on
# the scan field, on pseudo-terminals and then on emulated 57600-baud adapters.
# Prints per slot the time from the key press to the first byte handed to its
# port ("V", goal 30 ms) and to the first byte of its stream (goal 150 ms),
# the CPU time of the process and of the window's thread during the round,
# and what each write cost its slot's thread; then the same round bare, its
# writes not measured, for the process's own CPU. Under Xvfb when it is there
# (the real X11 platform), else on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build}"
slots="${1:-${SLOTS:-16}}"
source scripts/virtual-programmer.sh

srec_cat -generate 0x10000 0x20000 -random -o "$work/image.mot" \
  -motorola -address-length=3 -output-block-size=32

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
sims=()
trap 'for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done; cleanup' EXIT
# Each kind of port twice: measured, then bare (no measures of the writes) for
# the process's own CPU.
for kind in pty pty-bare emulated emulated-bare; do
  sims=()
  ports=()
  for n in $(seq "$slots"); do
    start_virtual_programmer "$build_dir/app/qz20-sim" --idle-timeout 600 \
      --report "$work/$kind-report-$n.json" --expect "$work/image.mot"
    sims+=("$sim_pid")
    ports+=(--port "$device")
    sim_pid=""
  done
  option=()
  case "$kind" in emulated*) option+=(--emulated) ;; esac
  case "$kind" in *-bare) option+=(--bare) ;; esac
  echo
  echo "On $kind ports:"
  bench=("$build_dir/bench/qz20-bench-station-window" "$work/image.mot" "${ports[@]}"
    --log "$work/$kind.jsonl" "${option[@]}")
  if command -v xvfb-run > /dev/null; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" "${bench[@]}" | grep -v "^slot"
  else
    QT_QPA_PLATFORM=offscreen "${bench[@]}" | grep -v "^slot"
  fi
  clean=0
  for n in $(seq "$slots"); do
    sim_pid="${sims[$((n - 1))]}"
    if stop_virtual_programmer 2> /dev/null; then clean=$((clean + 1)); else
      python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["violations"][:3])' \
        "$work/$kind-report-$n.json"
    fi
  done
  echo "virtual programmers that received exactly the image, without a violation: $clean of $slots"
done
