#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/MemoryAreas.h"
#include "prepare/Generico.h"
#include "sim/DecodedStream.h"
#include "tests/support/TempDir.h"

namespace simtest {

using Bytes = std::vector<std::uint8_t>;
using Writes = std::vector<Bytes>;

// Loads a firmware file the way the window does.
Generico LoadWithImageRead(const std::string& file);

// A file of mot::File lines written into `dir`, loaded.
Generico LoadLines(const TempDir& dir, const std::vector<std::string>& lines);

// The writes of a download for any target, built from the areas with the
// project's own table and packet builders: FrameB, default rows 0 to 3, then
// per present area its row and packets, FrameA after areas 0 and 4.
Writes DownloadWrites(const MemoryAreaArray& areas, int target);

// The whole stream decoded at once, then finished.
DecodedStream DecodeAll(const Bytes& stream);

// Areas 0 to 2 from our own writer: a run of 300 bytes (two pages, the last
// packet partial), the high page, and a second run.
std::vector<std::string> ThreeAreaLines();

}  // namespace simtest
