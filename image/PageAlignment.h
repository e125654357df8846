#pragma once

#include <array>
#include <cstdint>

#include "image/DroppedData.h"
#include "image/MemoryAreas.h"

// The device learns only the page of an area's start (bits 8-23 of the
// address, in the area's descriptor row) and puts the area's first byte at
// that page's first address. So that every byte lands at its own address,
// after the layout rules have placed the records:
//   - an area that begins in page 0 is left out and reported: its page would
//     start at address 0, which marks an absent area;
//   - areas that hold the same addresses with different bytes are reported
//     (`report.overlaps`);
//   - an area that begins inside a page is sent from the page's first address
//     (`report.padding`): the bytes before its own are the image's where
//     another area holds them, else 0xFF, what an erased page holds. A page
//     the device programs twice so gets the same bytes both times.
// Areas that begin on a page boundary are left exactly as they are.
// `startLines` gives the line of each area's first record, for the report.
void PlaceAreasOnPages(MemoryAreaArray& areas,
                       const std::array<std::int64_t, kAreaCount>& startLines,
                       DroppedDataList& report);
