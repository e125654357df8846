#!/usr/bin/env bash
# The central record on a private PostgreSQL server of its own (a Unix socket,
# fsync on, the server's defaults):
#   1. backfill: `qz20-cli upload` of a log of 100,000 records (50,000 boards),
#      records per second and the uploader's CPU;
#   2. the report: `qz20-cli log --database` over 1,000,000 records, seconds.
# Goals: backfill >= 10,000 records/s, report <= 1 s.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >&2
cli="$PWD/build/app/qz20-cli"

folder="$(mktemp -d)"
work="$(mktemp -d)"
trap 'bash scripts/private-postgres.sh stop "$folder"; rm -rf "$work"' EXIT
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
echo "Report over $(psql -tA "$database" -c 'SELECT count(*) FROM qz20_records') records:"
/usr/bin/time -f "%e %U %S" -o "$work/time" "$cli" log --database "$database" --json > /dev/null
read -r elapsed user system < "$work/time"
echo "  ${elapsed} s (qz20-cli ${user} s user, ${system} s system)"
