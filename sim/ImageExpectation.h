#pragma once

#include <span>
#include <string>
#include <vector>

#include "image/MemoryAreas.h"
#include "sim/DecodedStream.h"

struct ExpectationResult {
  bool match = false;
  std::vector<std::string> differences;
};

// Compares the last download with the present areas of a loaded image, byte
// by byte at whole addresses: each area as the device rebuilt it, from the
// address its row gives (the page, times 256), against the file's area at
// its own address. An area that lands elsewhere, even within its page, is a
// difference; so are a missing or incomplete download.
ExpectationResult CompareWithImage(const DecodedStream& stream,
                                   std::span<const MemoryArea, kAreaCount> image);
