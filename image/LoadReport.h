#pragma once

#include <span>
#include <string>
#include <vector>

#include "image/DroppedData.h"
#include "image/MemoryAreas.h"

// One line per present area: "Area 0: start 0x008000, 32000 bytes, 125 pages".
std::vector<std::string> DescribeAreas(std::span<const MemoryArea, kAreaCount> areas);

// One line for a run programmed at other addresses than the file gives, then
// one line per piece of data that the layout rules left out and per record
// type other than S2 that was passed over although it holds something, saying
// why.
std::vector<std::string> DescribeDropped(const DroppedDataList& dropped);

// The informative text of "File Corretto": the areas, then the lines of
// DescribeDropped.
std::string DescribeLoad(std::span<const MemoryArea, kAreaCount> areas,
                         const DroppedDataList& dropped);
