#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "prepare/Generico.h"

// What a download of the loaded image for one target puts on the wire, and how
// many 20 ms ticks it takes:
//   2n+1 ticks the n default rows, each followed by a pause tick, then one tick
//              to switch to the table rows
//   per row    one tick for the row, one per packet (5 per page)
//   2 ticks    one to find no row left, one to finish
struct DownloadPlan {
  int target = 0;
  int tickMilliseconds = 0;
  std::vector<TableRow> defaultRows;  // rows 0 to 3 of the target's default table
  std::vector<TableRow> rows;         // the built rows, one per area sent
  std::int64_t packets = 0;
  int frameAWrites = 0;  // after the last packet of the areas FrameA follows
  std::int64_t ticks = 0;
  bool leadingAreas = true;  // the present areas are areas 0 to n-1

  std::int64_t Milliseconds() const { return ticks * tickMilliseconds; }
};

// True when the present areas are the leading ones, so that the rows the
// download sends, 0 to count - 1, are the filled ones.
bool PresentAreasAreLeading(std::span<const MemoryArea, kAreaCount> areas);

// Whether an image can be downloaded at all: it has something to send, and
// the rows sent are the filled ones.
enum class Downloadable { Yes, Empty, NotLeading };
Downloadable CheckDownloadable(std::span<const MemoryArea, kAreaCount> areas);

DownloadPlan PlanDownload(const Generico& generico, int target,
                          const ProgrammerProfile& profile = kQz20Programmer);
