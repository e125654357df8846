#!/usr/bin/env bash
# The whole test suite, N times in a row (default 5), while two busy loops hold
# the processors, as on a loaded two-core machine: the suite must pass on every
# run. Builds once (scripts/build.sh), then runs the suite as scripts/test.sh
# does, starts the busy loops and ends them again by their process ids (also
# on Ctrl-C or a failure), and prints a table: per test, its runs and failures
# and the first failing line of its first failure. Exits with 1 when any run
# failed, 64 on wrong usage.
#   bash scripts/test-under-load.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/test-under-load.sh [N]   (N runs of the suite, 1 or more)" >&2
  exit 64
fi

bash scripts/build.sh >&2

work="$(mktemp -d)"
busy=()
stop_load() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap 'stop_load; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for _ in 1 2; do
  (while :; do :; done) &
  busy+=("$!")
done
echo "Two busy loops (pids ${busy[*]}); the suite $runs times." >&2

began=$SECONDS
for run in $(seq "$runs"); do
  started=$SECONDS
  status=0
  ctest --test-dir build --output-on-failure -j2 --output-junit "$work/run-$run.xml" \
    > "$work/run-$run.log" 2>&1 || status=$?
  summary="$(grep -E '^[0-9]+% tests passed' "$work/run-$run.log" || echo "no summary (status $status)")"
  echo "run $run of $runs: $summary, $((SECONDS - started)) s" >&2
  if [ "$status" -ne 0 ]; then
    # A failure under load may not come again: its whole output is shown and kept.
    mkdir -p build/test-under-load
    cp "$work/run-$run.log" "build/test-under-load/run-$run.log"
    sed 's/^/  | /' "$work/run-$run.log" >&2
    echo "  kept in build/test-under-load/run-$run.log" >&2
  fi
done
stop_load
echo "$runs runs under load in $((SECONDS - began)) s." >&2

python3 - "$work" "$runs" <<'PY'
import glob, os, re, sys
import xml.etree.ElementTree as ElementTree

work, runs = sys.argv[1], int(sys.argv[2])
tests = {}  # name: [runs, failures, first failing line]

def first_failing_line(output, status):
    lines = output.splitlines()
    for index, line in enumerate(lines):
        if re.search(r":\d+: Failure$", line):
            detail = lines[index + 1].strip() if index + 1 < len(lines) else ""
            return f"{os.path.basename(line[:-len(': Failure')])}: {detail}"
    for line in lines:
        if re.search(r"error|Error|FAILED|Timeout|timed out|Assertion", line):
            return line.strip()
    return f"{status}, no failing line in its output"

for run in range(1, runs + 1):
    path = os.path.join(work, f"run-{run}.xml")
    if not os.path.exists(path):
        tests.setdefault("(the suite)", [0, 0, ""])
        tests["(the suite)"][0] += 1
        tests["(the suite)"][1] += 1
        tests["(the suite)"][2] = tests["(the suite)"][2] or f"run {run} left no result"
        continue
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        entry = tests.setdefault(case.get("name"), [0, 0, ""])
        entry[0] += 1
        failure = case.find("failure")
        status = case.get("status", "")
        if failure is None and status != "fail":
            continue
        entry[1] += 1
        if not entry[2]:
            output = case.findtext("system-out") or ""
            entry[2] = f"run {run}: " + first_failing_line(output, failure.get("message") if failure is not None else status)

width = max(len(name) for name in tests) if tests else 4
print(f"{'test':{width}}  runs  failed  first failure")
for name in sorted(tests):
    count, failed, line = tests[name]
    print(f"{name:{width}}  {count:4}  {failed:6}  {line}")
failed_runs = sum(1 for name in tests if tests[name][1])
sys.exit(1 if failed_runs else 0)
PY
