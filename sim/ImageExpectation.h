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

// Compares the last download with the present areas of a loaded image: the
// same areas, each at the same page address (the device learns only the page)
// and with the same bytes. A missing or incomplete download is a difference.
ExpectationResult CompareWithImage(const DecodedStream& stream,
                                   std::span<const MemoryArea, kAreaCount> image);
