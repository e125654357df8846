#!/usr/bin/env bash
# Bounded memory on any input: the peak memory of qz20-cli reading what no
# firmware file or log should hold. Prints each case's peak memory and time.
#   info on a firmware followed by 1 GiB of NUL padding (a sparse file)
#   info and station on /dev/zero (endless NUL bytes)
#   info on 64 MiB of text without a line end
#   log on a log with a 100 MiB line between two records
#   log on a log of 100 000 downloads on eight slots (the shift report keeps
#   the boards of the slots, never those of the whole log)
# Goal: each at most 64 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build}"
cli="$build_dir/app/qz20-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cp examples/sample.mot "$work/padded.mot"
truncate -s +1G "$work/padded.mot"
head -c $((64 << 20)) /dev/zero | tr '\0' 'S' > "$work/endless.mot"
record='{"time":"2026-01-01T00:00:00.000Z","event":"start","host":"h","slot":1,"slot_name":"a","round":1,"port":"p","file":"f","file_sha256":"ab","session_id":"s","download_id":"d1"}'
{
  echo "$record"
  head -c $((100 << 20)) /dev/zero | tr '\0' 'x'
  echo
  echo "${record/d1/d2}"
} > "$work/log.jsonl"
awk 'BEGIN {
  for (i = 1; i <= 100000; i++) {
    common = sprintf("\"host\":\"h\",\"slot\":%d,\"slot_name\":\"a\",\"round\":%d," \
                     "\"board\":\"SN-%d\",\"attempt\":1,\"port\":\"p\",\"file\":\"f\"," \
                     "\"file_sha256\":\"ab\",\"session_id\":\"s\",\"download_id\":\"d%d\"",
                     i % 8 + 1, int(i / 8) + 1, i, i)
    printf "{\"time\":\"2026-01-01T00:00:00.000Z\",\"event\":\"start\",%s}\n", common
    printf "{\"time\":\"2026-01-01T00:00:01.000Z\",\"event\":\"end\",%s,\"result\":\"%s\"}\n",
           common, (i % 17 ? "sent" : "write_failed")
  }
}' > "$work/long.jsonl"

measure() {  # NAME COMMAND...
  local name="$1"
  shift
  /usr/bin/time -f "%M %e" -o "$work/time" "$@" > /dev/null 2>&1 || true
  read -r kib seconds < <(tail -n 1 "$work/time")
  awk -v n="$name" -v k="$kib" -v s="$seconds" \
    'BEGIN { printf "%-40s %7.1f MiB %6.2f s%s\n", n, k / 1024, s, (k > 65536 ? "  OVER GOAL" : "") }'
}

measure "info: sample + 1 GiB NUL padding" "$cli" info "$work/padded.mot"
measure "info /dev/zero" "$cli" info /dev/zero
measure "station /dev/zero" "$cli" station /dev/zero --port /dev/null --log "$work/s.jsonl"
measure "info: 64 MiB without a line end" "$cli" info "$work/endless.mot"
measure "log: a 100 MiB line" "$cli" log "$work/log.jsonl"
measure "log: 100 000 downloads" "$cli" log "$work/long.jsonl"
echo "goal: each at most 64 MiB"
