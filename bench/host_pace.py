#!/usr/bin/env python3
"""The pace of downloads as the host's own write record (QZ20_WRITE_RECORD) shows
it: for every port's open that carried a download, its time from FrameB to the
last write against the ideal (ticks x 20 ms), the gaps between the entries of
consecutive writes, the writes that entered write() before the bytes of the one
before had had their line time after it returned (there must be none), and the
gaps below 15 ms with their cause.

  python3 bench/host_pace.py RECORD [NAME]   one line per download, then a summary
"""
import json
import math
import sys

TICK_MS = 20
DEFAULT_ROWS = 4
BYTES = {"V": 1, "FrameB": 4, "FrameA": 6, "row": 9, "packet": 62}


def sessions(path):
    """The writes of each port's open, in order: {(pid, device, opened): [record]}."""
    opens = {}
    with open(path) as record:
        for line in record:
            write = json.loads(line)
            key = (write["pid"], write["device"], write["opened_ns"])
            opens.setdefault(key, []).append(write)
    for writes in opens.values():
        writes.sort(key=lambda write: write["write"])
    return opens


def percentile(values, share):
    """Nearest rank: the smallest value that `share` of the values do not exceed."""
    ordered = sorted(values)
    return ordered[max(math.ceil(share * len(ordered)), 1) - 1]


def judge(writes):
    """The pace of one open's download; None when it carried no download."""
    starts = [index for index, write in enumerate(writes) if write["bytes"] == BYTES["FrameB"]]
    if not starts:
        return None
    download = writes[starts[0]:]
    rows = sum(1 for write in download if write["bytes"] == BYTES["row"]) - DEFAULT_ROWS
    packets = sum(1 for write in download if write["bytes"] == BYTES["packet"])
    # FrameB comes with the start command; the default rows on ticks 1, 3, 5, 7,
    # the switch to the table on tick 9, then one tick per row and per packet.
    ticks = 2 * DEFAULT_ROWS + 1 + rows + packets
    result = {
        "writes": len(download),
        "ticks": ticks,
        "ideal_ms": ticks * TICK_MS,
        "download_ms": (download[-1]["exit_ns"] - download[0]["entry_ns"]) / 1e6,
        "gaps_ms": [],
        "too_close": [],
        "below_15": {"FrameA in its packet's tick": 0, "a catch-up tick after a late one": 0},
    }
    for before, after in zip(writes, writes[1:]):
        free_ms = (after["entry_ns"] - before["exit_ns"] - before["line_ns"]) / 1e6
        if free_ms < 0:
            result["too_close"].append(
                f"write {after['write']} entered write() {(after['entry_ns'] - before['exit_ns']) / 1e6:.3f} ms "
                f"after write {before['write']} returned; its {before['bytes']} bytes take "
                f"{before['line_ns'] / 1e6:.2f} ms")
    for before, after in zip(download, download[1:]):
        gap = (after["entry_ns"] - before["entry_ns"]) / 1e6
        result["gaps_ms"].append(gap)
        if gap < 15:
            frame_a = after["bytes"] == BYTES["FrameA"] and before["bytes"] == BYTES["packet"]
            result["below_15"]["FrameA in its packet's tick" if frame_a
                               else "a catch-up tick after a late one"] += 1
    return result


def main():
    path = sys.argv[1]
    name = sys.argv[2] if len(sys.argv) > 2 else "download"
    judged = [(key, judge(writes)) for key, writes in sorted(sessions(path).items())]
    judged = [(key, result) for key, result in judged if result]
    worst_ratio, worst_p99, too_close = 0.0, 0.0, 0
    below = {}
    for number, (key, result) in enumerate(judged, 1):
        gaps = result["gaps_ms"]
        ratio = result["download_ms"] / result["ideal_ms"]
        p99 = percentile(gaps, 0.99)
        worst_ratio, worst_p99 = max(worst_ratio, ratio), max(worst_p99, p99)
        too_close += len(result["too_close"])
        for cause, count in result["below_15"].items():
            below[cause] = below.get(cause, 0) + count
        label = f"{name} {number}" if len(judged) > 1 else name
        print(f"{label:10} {key[1]:14} download {result['download_ms']:7.0f} ms  ideal "
              f"{result['ideal_ms']:6} ms  {(ratio - 1) * 100:+6.2f} %  gap min {min(gaps):5.2f} "
              f"median {percentile(gaps, 0.5):5.2f} p99 {p99:6.2f} max {max(gaps):6.2f} ms  "
              f"too close {len(result['too_close'])}  below 15 ms {sum(result['below_15'].values())}")
        for line in result["too_close"][:5]:
            print(f"    {line}")
    if not judged:
        print(f"{name}: no download in {path}")
        return 1
    print(f"host's record, {len(judged)} download(s): worst {(worst_ratio - 1) * 100:+.2f} % of the "
          f"ideal (goal within 1 %), worst p99 gap {worst_p99:.2f} ms (goal <= 25), "
          f"writes closer than their line time {too_close} (goal 0)")
    print("gaps below 15 ms: " + ", ".join(f"{count} {cause}" for cause, count in below.items()))
    return 1 if too_close else 0


if __name__ == "__main__":
    sys.exit(main())
