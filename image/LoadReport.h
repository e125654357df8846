#pragma once

#include <span>
#include <string>
#include <vector>

#include "image/DroppedData.h"
#include "image/MemoryAreas.h"
#include "image/Wording.h"

// One line per present area: "Area 0: start 0x008000, 32000 bytes, 125 pages".
// Every text here is in English unless `words` says otherwise: the operator's
// window and console take OperatorWording(), records and qz20-cli English.
std::vector<std::string> DescribeAreas(std::span<const MemoryArea, kAreaCount> areas,
                                       Wording words = InEnglish);

// The warnings of a load: one line for a run programmed at other addresses
// than the file gives, then one line per piece of data that the layout rules
// left out, per record type other than S2 that was passed over although it
// holds something, per pair of areas sent twice to the same addresses with
// different bytes, and for a missing end record, saying why.
std::vector<std::string> DescribeDropped(const DroppedDataList& dropped, Wording words = InEnglish);

// One line per area sent from the start of its page, with what fills the
// bytes before its own first byte. Told, not warned of.
std::vector<std::string> DescribePadding(const DroppedDataList& dropped, Wording words = InEnglish);

// The informative text of "File Corretto": the areas, the lines of
// DescribePadding, then those of DescribeDropped.
std::string DescribeLoad(std::span<const MemoryArea, kAreaCount> areas,
                         const DroppedDataList& dropped, Wording words = InEnglish);
