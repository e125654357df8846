#pragma once

#include <optional>
#include <string>

#include "sim/DecodedStream.h"
#include "sim/ImageExpectation.h"

struct ExpectedImage {
  std::string file;
  ExpectationResult result;
};

// What the device knew at the end of a session, besides the decoded stream.
struct SessionFacts {
  std::string device;       // the real /dev/pts/N
  bool identified = false;  // a "V" arrived and the identity was answered
};

// The JSON report of a session: the identification, the FrameBs, every
// download with its rows and rebuilt areas (start = page address, sha256 of
// the bytes), the violations, how the writes of the last download arrived
// (observed_timing: an observation, no verdict) and, when asked for, the
// comparison with a firmware file.
// With `withBytes`, each download's areas hold their bytes as well, as
// `data` in hex, so that what a board received can be read at any address.
std::string ReportJson(const SessionFacts& facts, const DecodedStream& stream,
                       const std::optional<ExpectedImage>& expected, bool withBytes = false);
