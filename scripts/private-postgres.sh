#!/usr/bin/env bash
# A private PostgreSQL server for the tests, the benchmarks and the factory
# demo: a cluster of its own in FOLDER, reached only through a Unix socket in
# FOLDER/socket (no TCP port, so nothing on the machine can collide with it or
# reach it), run as an unprivileged user (nobody) when the caller is root, as
# PostgreSQL refuses to run as root.
#
#   private-postgres.sh start FOLDER [OWNER_PID]   prints the connection string
#   private-postgres.sh stop FOLDER                stops it and removes FOLDER
#   private-postgres.sh pause FOLDER               stops the server, keeps its data
#   private-postgres.sh resume FOLDER              starts it again on the same data
#
# With OWNER_PID, a watcher stops the server and removes FOLDER once that
# process is gone, so that a test that crashes leaves no server behind.
# The superuser `postgres` connects over the socket without a password; every
# other role needs its password (scram-sha-256).
set -euo pipefail

command="${1:?usage: private-postgres.sh start|stop|pause|resume FOLDER [OWNER_PID]}"
folder="$(realpath -m "${2:?a folder}")"
owner="${3:-}"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$bin/pg_ctl" ] || { echo "private-postgres: PostgreSQL is not installed (apt-get install postgresql)" >&2; exit 1; }

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

pg_start() {
  as_server "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-k $folder/socket -c listen_addresses= -p 5432" start > /dev/null
}

case "$command" in
  start)
    mkdir -p "$folder/socket"
    if [ "$(id -u)" -eq 0 ]; then chown -R nobody "$folder"; fi
    as_server "$bin/initdb" --no-sync -D "$folder/data" -U postgres -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust > "$folder/initdb.log" 2>&1 ||
      { cat "$folder/initdb.log" >&2; exit 1; }
    cat > "$folder/pg_hba.conf" <<'HBA'
local all postgres trust
local all all scram-sha-256
HBA
    as_server cp "$folder/pg_hba.conf" "$folder/data/pg_hba.conf"
    pg_start || { cat "$folder/server.log" >&2; exit 1; }
    if [ -n "$owner" ]; then
      # The watcher's own output goes nowhere: it must not hold the caller's pipes open.
      nohup bash -c 'while [ -d /proc/'"$owner"' ]; do sleep 1; done
                     "$0" stop "$1"' "$0" "$folder" > /dev/null 2>&1 < /dev/null &
      echo $! > "$folder/watcher.pid"
    fi
    echo "host=$folder/socket port=5432 user=postgres dbname=postgres"
    ;;
  pause)
    as_server "$bin/pg_ctl" -D "$folder/data" -m fast -w stop > /dev/null
    ;;
  resume)
    pg_start
    ;;
  stop)
    if [ -f "$folder/watcher.pid" ] && [ "$(cat "$folder/watcher.pid")" != "$PPID" ]; then
      kill "$(cat "$folder/watcher.pid")" 2> /dev/null || true
    fi
    if [ -f "$folder/data/postmaster.pid" ]; then
      as_server "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop > /dev/null 2>&1 || true
    fi
    rm -rf "$folder"
    ;;
  *)
    echo "private-postgres: unknown command $command" >&2
    exit 64
    ;;
esac
