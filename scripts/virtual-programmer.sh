# Sourced by the scripts that run qz20-sim. Sets `work` (a scratch folder,
# removed at exit), and after start_virtual_programmer, `sim_pid` and `device`.

work="$(mktemp -d)"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_virtual_programmer SIM_BINARY [OPTIONS...]: starts it in the background
# and reads the device path it prints first. Each gets an output file of its
# own, so that several can be started one after the other.
start_virtual_programmer() {
  local binary="$1"
  shift
  local out
  out="$(mktemp "$work/sim-XXXXXX.out")"
  "$binary" "$@" > "$out" &
  sim_pid=$!
  for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.1; done
  device="$(head -n 1 "$out")"
  [ -n "$device" ] || { echo "qz20-sim did not start" >&2; return 1; }
}

# stop_virtual_programmer: ends it and returns its exit status (its verdict).
stop_virtual_programmer() {
  kill -TERM "$sim_pid" 2>/dev/null || true
  local status=0
  wait "$sim_pid" || status=$?
  sim_pid=""
  return "$status"
}
