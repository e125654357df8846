#!/usr/bin/env bash
# The central record on a private PostgreSQL server of its own (a Unix socket,
# fsync on, the server's defaults):
#   1. backfill: `qz20-cli upload` of a log of 100,000 records (50,000 boards),
#      records per second and the uploader's CPU;
#   2. the report: `qz20-cli log --database` over 1,000,000 records, seconds;
#   3. the supervisor's page: `qz20-cli serve` over the same 1,000,000 records,
#      its API (/api/overview, what the page asks for every second) under 20
#      concurrent clients on loopback for 30 s with wrk: requests per second
#      and the 99th percentile of the latency; and the time the server takes
#      to read the overview from the database.
# Goals: backfill >= 10,000 records/s, report <= 1 s, p99 <= 50 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >&2
cli="$PWD/build/app/qz20-cli"

folder="$(mktemp -d)"
work="$(mktemp -d)"
serve=""
trap '[ -z "$serve" ] || kill "$serve" 2>/dev/null; bash scripts/private-postgres.sh stop "$folder"; rm -rf "$work"' EXIT
address="$(bash scripts/private-postgres.sh start "$folder" $$)"
psql -q "$address" -c "CREATE DATABASE bench"
database="${address/dbname=postgres/dbname=bench}"
"$cli" db init --database "$database" > /dev/null

# A log as a station writes it: a start and an end record per board.
python3 - "$work/backfill.jsonl" <<'PY'
import json, sys, uuid, datetime
out = open(sys.argv[1], "w")
t = datetime.datetime(2024, 5, 2, 6, 0, tzinfo=datetime.timezone.utc)
session = uuid.uuid4().hex
for board in range(50000):
    download = uuid.uuid4().hex
    for event in ("start", "end"):
        t += datetime.timedelta(milliseconds=250)
        r = {"time": t.strftime("%Y-%m-%dT%H:%M:%S.") + f"{t.microsecond // 1000:03d}Z",
             "event": event, "host": "pc-line3", "station": "line 3", "slot": 1 + board % 4,
             "slot_name": f"Fixture {'ABCD'[board % 4]}", "round": 1 + board // 4,
             "board": f"SN-{board:06d}", "port": f"/dev/qz20-A10K3XQ{board % 4}",
             "port_resolved": f"/dev/ttyUSB{board % 4}", "usb_serial": f"A10K3XQ{board % 4}",
             "file": "/srv/firmware/modem-2.4.mot", "file_sha256": "3b" * 32,
             "areas": [{"index": 0, "start": 49152, "bytes": 4096, "sha256": "ab" * 32}]}
        if event == "end":
            sent = board % 50 != 0
            r.update({"result": "sent" if sent else "write_failed",
                      "reason": "" if sent else "write 37 of 81 failed: the programmer went away",
                      "bytes": 5242, "writes": 81, "duration_ms": 1620})
        r.update({"front_end": "station", "version": "0.1.0", "session_id": session,
                  "download_id": download, "record_id": str(uuid.uuid4())})
        out.write(json.dumps(r, separators=(",", ":")) + "\n")
PY

echo "Backfill of 100,000 records ($(du -h "$work/backfill.jsonl" | cut -f1) of log):"
/usr/bin/time -f "%e %U %S" -o "$work/time" "$cli" upload "$work/backfill.jsonl" --database "$database"
read -r elapsed user system < "$work/time"
python3 -c "e,u,s=$elapsed,$user,$system; print(f'  {e:.2f} s: {100000/e:,.0f} records/s; uploader CPU {u+s:.2f} s ({(u+s)/e*100:.0f} % of one core)')"

# 900,000 records more, made by the server itself from the first 100,000 (new
# ids, later times, other boards): the report reads 1,000,000.
psql -q "$database" <<'SQL'
INSERT INTO qz20_records (record_id, time, event, host, station, slot, slot_name, round, board,
  port, file, file_sha256, front_end, result, reason, session_id, download_id, record)
SELECT gen_random_uuid(), time + n * interval '1 day', event, host, station, slot, slot_name,
  round, board || '-' || n, port, file, file_sha256, front_end, result, reason,
  session_id || n, download_id || n, record
FROM qz20_records, generate_series(1, 9) AS n WHERE id <= 100000;
ANALYZE qz20_records;
SQL
# Three times: the first right after the insert, while the server still
# marks the new rows as committed when it first reads them.
echo "Report over $(psql -tA "$database" -c 'SELECT count(*) FROM qz20_records') records:"
for run in first second third; do
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$cli" log --database "$database" --json > /dev/null
  read -r elapsed user system < "$work/time"
  echo "  ${run} run: ${elapsed} s (qz20-cli ${user} s user, ${system} s system)"
done

# The page's API. Half of the records are made today, so that the last day's
# figures (per hour, per station, first-pass yield) have a day's work to sum.
psql -q "$database" -c "UPDATE qz20_records SET time = now() - (id % 86400) * interval '1 second' WHERE id % 2 = 0; ANALYZE qz20_records;"
"$cli" serve --database "$database" --listen 127.0.0.1:0 > "$work/serve.out" 2> "$work/serve.err" &
serve=$!
for _ in $(seq 600); do
  grep -q 'http://' "$work/serve.out" && grep -q 'is read' "$work/serve.err" && break
  sleep 0.1
done
url="$(grep -o 'http://[^ ]*' "$work/serve.out")"
echo "A new record in the page's API (5 records, each inserted, then the API asked every 10 ms):"
python3 - "$url" "$database" <<'PY'
import json, subprocess, sys, time, urllib.request
url, database = sys.argv[1] + "api/overview", sys.argv[2]
def newest():
    return json.load(urllib.request.urlopen(url))["failures"][0]["board"]
waits = []
for n in range(5):
    board = f"BENCH-{n}-{time.time()}"
    started = time.monotonic()
    subprocess.run(["psql", "-q", database, "-c",
        "INSERT INTO qz20_records (record_id, time, event, host, station, result, reason, board, record) "
        f"VALUES (gen_random_uuid(), now(), 'end', 'pc-bench', 'line 3', 'write_failed', 'pulled', '{board}', '{{}}')"],
        check=True)
    while newest() != board:
        time.sleep(0.01)
    waits.append(time.monotonic() - started)
print(f"  {min(waits) * 1000:.0f} to {max(waits) * 1000:.0f} ms (goal: within 2 s; the page asks every second on top)")
PY
echo "The page's API over $(psql -tA "$database" -c 'SELECT count(*) FROM qz20_records') records, 20 clients, 30 s:"
wrk -t2 -c20 -d30s --latency "${url}api/overview" > "$work/wrk.txt"
python3 - "$work/wrk.txt" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
rate = re.search(r"Requests/sec:\s*([\d.]+)", text).group(1)
p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)", text)
scale = {"us": 0.001, "ms": 1, "s": 1000}[p99.group(2)]
size = re.search(r"Transfer/sec:\s*(\S+)", text).group(1)
print(f"  {float(rate):,.0f} requests/s, p99 {float(p99.group(1)) * scale:.1f} ms ({size}/s)")
PY
grep -E "Non-2xx|Socket errors" "$work/wrk.txt" || true
