#pragma once

#include <vector>

#include "image/DroppedData.h"
#include "image/MemoryAreas.h"

// The pairs of present areas that hold the same addresses with different
// bytes at some of them (area 1's 0xFF filling its holes included, as it is
// sent). The device receives both, the lower index first.
std::vector<AreaOverlap> FindAreaOverlaps(const MemoryAreaArray& areas);
