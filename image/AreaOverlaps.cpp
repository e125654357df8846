/*
 * Compares each pair of present, non-empty memory areas over the addresses both hold, and reports
 * the pairs whose bytes differ at one address or more, with the count of such addresses and the
 * first of them.
 */
#include "image/AreaOverlaps.h"

#include <algorithm>

namespace {

std::int64_t LastAddress(const MemoryArea& area) {
  return area.startAddress + static_cast<std::int64_t>(area.data.size()) - 1;
}

}  // namespace

std::vector<AreaOverlap> FindAreaOverlaps(const MemoryAreaArray& areas) {
  std::vector<AreaOverlap> overlaps;
  for (int earlier = 0; earlier < kAreaCount; ++earlier) {
    const MemoryArea& a = areas[earlier];
    if (!a.IsPresent() || a.data.empty()) continue;
    for (int later = earlier + 1; later < kAreaCount; ++later) {
      const MemoryArea& b = areas[later];
      if (!b.IsPresent() || b.data.empty()) continue;
      const std::int64_t first = std::max(a.startAddress, b.startAddress);
      const std::int64_t last = std::min(LastAddress(a), LastAddress(b));
      // Areas that do not meet give first > last: 0x100..0x1FF and 0x200..0x2FF give first 0x200
      // and last 0x1FF, so the pair is passed over.
      if (first > last) continue;
      AreaOverlap overlap{earlier, later, first, last, 0, 0};
      for (std::int64_t address = first; address <= last; ++address) {
        if (a.data[static_cast<std::size_t>(address - a.startAddress)] ==
            b.data[static_cast<std::size_t>(address - b.startAddress)]) {
          continue;
        }
        // The count is tested before it grows, so only the lowest differing address is kept.
        if (overlap.differing++ == 0) overlap.firstDiffering = address;
      }
      if (overlap.differing > 0) overlaps.push_back(overlap);
    }
  }
  return overlaps;
}
