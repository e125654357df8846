#pragma once

#include <span>
#include <string>
#include <vector>

#include "image/DroppedData.h"
#include "image/MemoryAreas.h"

// One line per present area: "Area 0: start 0x008000, 32000 bytes, 125 pages".
std::vector<std::string> DescribeAreas(std::span<const MemoryArea, kAreaCount> areas);

// One line per piece of data that the layout rules left out, saying why.
std::vector<std::string> DescribeDropped(const DroppedDataList& dropped);

// The informative text of "File Corretto": the areas, then what was left out.
std::string DescribeLoad(std::span<const MemoryArea, kAreaCount> areas,
                         const DroppedDataList& dropped);
