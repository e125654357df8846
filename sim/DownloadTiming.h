#pragma once

#include <cstdint>

#include "sim/DecodedStream.h"

// How the writes of one download arrived at the device, beside the host's
// 20 ms tick. An observation, never a verdict on the host's pace: a reader
// behind a pseudo-terminal sees each write late by a delay nothing bounds
// (the host's own write record, QZ20_WRITE_RECORD, is where pace is proven).
struct DownloadTiming {
  std::int64_t writes = 0;
  // Between the arrivals of the first bytes of consecutive writes.
  double gapMinMs = 0;
  double gapMedianMs = 0;
  double gapP99Ms = 0;
  double gapMaxMs = 0;
  double downloadMs = 0;  // from FrameB to the last byte
  // The host's schedule: default rows on ticks 1, 3, 5, 7, the first row on
  // tick 10, then per row one tick for the row and one per packet.
  std::int64_t ticks = 0;
  double idealMs = 0;
};

DownloadTiming TimeDownload(const DecodedDownload& download);
