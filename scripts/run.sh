#!/usr/bin/env bash
# The main job: installs what is missing, builds, starts the virtual programmer
# on a pseudo-terminal and downloads a firmware file (examples/sample.mot, or
# the file given) into it. With a display, the operator's window opens on the
# virtual programmer: press "Connessione Hardware", open the file with
# File > Open, press "Esegui Scaricamento", then "EXIT". Without a display,
# qz20-cli downloads the file. At the end the virtual programmer says whether
# it received exactly the file's image.
#
# `run.sh --station [FILE.mot]`: a production station on four virtual
# programmers. With a display the station window qz20-station opens on them:
# press Start (or Space, Return, F5; or scan a label and Return), as many
# rounds as you like, then close it. Without a display qz20-cli station runs
# one round. Every board goes on record in build/run-station.jsonl, and each
# virtual programmer says whether it received exactly the file's image.
#
# `run.sh --factory [--screenshot FILE.png] [FILE.mot]`: a factory on this
# machine. A private PostgreSQL server as the central record, two stations
# ("line 1", "line 2") of four virtual programmers each, qz20-cli serve with
# the supervisor's page on 127.0.0.1:8080 (QZ20_FACTORY_LISTEN=HOST:PORT for
# another), its address printed first; then a few rounds on each station, one
# of whose programmers is pulled during its first download. The page stays
# until Ctrl-C, which ends everything. With --screenshot, headless Chromium
# takes the page into FILE.png once the rounds are done, and it all ends.
set -euo pipefail
cd "$(dirname "$0")/.."

station=0
if [ "${1:-}" = "--station" ]; then
  station=1
  shift
fi
if [ "${1:-}" = "--factory" ]; then
  shift
  exec bash scripts/run-factory.sh "$@"
fi

bash scripts/build.sh >&2
firmware="$(realpath "${1:-examples/sample.mot}")"
source scripts/virtual-programmer.sh
display="${DISPLAY:-}${WAYLAND_DISPLAY:-}"

if [ "$station" -eq 1 ]; then
  sims=()
  ports=()
  trap 'for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done; cleanup' EXIT
  for n in 1 2 3 4; do
    start_virtual_programmer build/app/qz20-sim --idle-timeout 3600 \
      --report "$work/report-$n.json" --expect "$firmware"
    sims+=("$sim_pid")
    ports+=(--port "$device")
    sim_pid=""
    echo "Virtual programmer $n on $device" >&2
  done
  log="$PWD/build/run-station.jsonl"

  status=0
  if [ -n "$display" ]; then
    build/app/qz20-station "$firmware" "${ports[@]}" --log "$log" || status=$?
  else
    echo "No display: one round with qz20-cli station." >&2
    build/app/qz20-cli station "$firmware" "${ports[@]}" --log "$log" || status=$?
  fi

  verdicts=0
  for n in 1 2 3 4; do
    sim_pid="${sims[$((n - 1))]}"
    if stop_virtual_programmer; then
      echo "Virtual programmer $n: received exactly the image of $firmware, no protocol violation."
    else
      verdicts=1
      echo "Virtual programmer $n: did NOT receive the image of $firmware (report below)."
      cat "$work/report-$n.json"
    fi
  done
  echo "Every board is on record in $log."
  [ "$status" -eq 0 ] && [ "$verdicts" -eq 0 ]
  exit
fi

start_virtual_programmer build/app/qz20-sim --idle-timeout 3600 \
  --report "$work/report.json" --expect "$firmware"
echo "Virtual programmer on $device" >&2

status=0
if [ -n "$display" ]; then
  # The file dialog opens in the firmware's folder, with the file ready to pick.
  (cd "$(dirname "$firmware")" && QZ20_PORTS="$device" "$OLDPWD/build/app/qz20") || status=$?
else
  echo "No display: downloading with qz20-cli." >&2
  QZ20_PORTS="$device" build/app/qz20-cli download "$firmware" || status=$?
fi

verdict=0
stop_virtual_programmer || verdict=$?
if [ "$verdict" -eq 0 ]; then
  echo "Virtual programmer: received exactly the image of $firmware, no protocol violation."
else
  echo "Virtual programmer: did NOT receive the image of $firmware (report below)."
  cat "$work/report.json"
fi
[ "$status" -eq 0 ] && [ "$verdict" -eq 0 ]
