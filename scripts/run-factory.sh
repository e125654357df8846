#!/usr/bin/env bash
# The factory of `bash scripts/run.sh --factory [--screenshot FILE.png] [FILE.mot]`
# (see run.sh): a central record, two stations of four virtual programmers
# each, one programmer pulled, and the supervisor's page.
set -euo pipefail
cd "$(dirname "$0")/.."

screenshot=""
if [ "${1:-}" = "--screenshot" ]; then
  screenshot="$(realpath -m "${2:?--screenshot needs a file}")"
  shift 2
fi
bash scripts/build.sh >&2
firmware="$(realpath "${1:-examples/sample.mot}")"
cli="$PWD/build/app/qz20-cli"
source scripts/virtual-programmer.sh

# A folder of its own: the server's user (nobody, when run as root) must reach it.
database_folder="$(mktemp -d)"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  bash scripts/private-postgres.sh stop "$database_folder" || true
  cleanup
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

database="$(bash scripts/private-postgres.sh start "$database_folder" $$)"
"$cli" db init --database "$database" >&2

"$cli" serve --database "$database" --listen "${QZ20_FACTORY_LISTEN:-127.0.0.1:8080}" \
  > "$work/serve.out" 2> >(sed 's/^/serve: /' >&2) &
pids+=($!)
for _ in $(seq 300); do grep -q 'http://' "$work/serve.out" && break; sleep 0.1; done
url="$(grep -o 'http://[^ ]*' "$work/serve.out")" || { echo "qz20-cli serve did not start" >&2; exit 1; }
echo "The supervisor's page: $url"

# A station file per line: four virtual programmers; the third programmer of
# line 2 is pulled after 600 bytes of its first download.
for line in 1 2; do
  config="$work/line$line.ini"
  printf '[station]\nfirmware = %s\nlog = %s\nstation = line %s\ndatabase = %s\n' \
    "$firmware" "$work/line$line.jsonl" "$line" "$database" > "$config"
  for slot in 1 2 3 4; do
    pulled=()
    [ "$line$slot" = 23 ] && pulled=(--hangup-after 600)
    # Each programmer by a name of its own, which goes when it is pulled, as
    # the device of a pulled USB adapter does.
    link="$work/line$line-programmer$slot"
    start_virtual_programmer build/app/qz20-sim --idle-timeout 3600 --link "$link" "${pulled[@]}"
    pids+=("$sim_pid")
    sim_pid=""
    printf '[slot]\nport = %s\nname = Fixture %s\n' "$link" "$slot" >> "$config"
  done
done

# The two lines at once, a round per scanned label. A failed board is held
# until the operator resolves it: as the line's operator must, the driver
# rejects every board a round failed before it scans the next label.
rounds=()
for line in 1 2; do
  python3 - "$cli" "$work/line$line.ini" "$line" > "$work/line$line.out" 2>&1 <<'PY' &
import json, subprocess, sys
cli, config, line = sys.argv[1:4]
station = subprocess.Popen([cli, "station", "--config", config, "--repeat", "--json"],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
def until(event):
    for text in station.stdout:
        print(text, end="", flush=True)
        record = json.loads(text)
        if record.get("event") == event:
            return record
    sys.exit(f"the station of line {line} ended before its {event}")
def send(text):
    station.stdin.write(text + "\n")
    station.stdin.flush()
for round in range(1, 5):
    send(f"L{line}-{round + 100 * int(line):04d}")
    failed = until("round_ended")["failed"]
    if failed:
        send("reject")
        for _ in range(failed):
            until("board_rejected")
station.stdin.close()
for text in station.stdout:
    print(text, end="", flush=True)
sys.exit(station.wait())
PY
  rounds+=($!)
done
for line in 1 2; do
  status=0
  wait "${rounds[$((line - 1))]}" || status=$?
  echo "Station line $line: 4 rounds done (exit status $status; 4: a slot did not send its stream)."
done

if [ -n "$screenshot" ]; then
  # Once the server has read every station's fourth round, the page shows it.
  python3 - "$url" <<'PY'
import json, sys, time, urllib.request
for _ in range(600):
    stations = json.load(urllib.request.urlopen(sys.argv[1] + "api/stations"))["stations"]
    rounds = [(s.get("round") or {}).get("number") for s in stations]
    if rounds == [4, 4]:
        break
    time.sleep(0.1)
PY
  profile="$work/chromium"
  chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --hide-scrollbars --window-size=1280,1500 \
    --virtual-time-budget=3000 --screenshot="$screenshot" "$url" > "$work/chromium.log" 2>&1 ||
    { cat "$work/chromium.log" >&2; exit 1; }
  echo "The page is in $screenshot."
  exit 0
fi
echo "The page stays at $url until Ctrl-C."
wait "${pids[0]}"
