#!/usr/bin/env bash
# The main job: installs what is missing, builds, starts the virtual programmer
# on a pseudo-terminal and downloads a firmware file (examples/sample.mot, or
# the file given) into it. With a display, the operator's window opens on the
# virtual programmer: press "Connessione Hardware", open the file with
# File > Open, press "Esegui Scaricamento", then "EXIT". Without a display,
# qz20-cli downloads the file. At the end the virtual programmer says whether
# it received exactly the file's image.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh >&2
firmware="$(realpath "${1:-examples/sample.mot}")"
source scripts/virtual-programmer.sh
start_virtual_programmer build/app/qz20-sim --idle-timeout 3600 \
  --report "$work/report.json" --expect "$firmware"
echo "Virtual programmer on $device" >&2

status=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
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
