#pragma once

#include <cstddef>
#include <string>

#include "image/Wording.h"
#include "serial/SerialLink.h"

// One write of a download that did not go out whole, and what the link knows
// of it.
struct FailedWrite {
  Phrase what;              // "packet 3 of page 5 of area 0", "FrameA"
  std::int64_t number = 0;  // 1-based, among the download's writes
  std::size_t expected = 0;
  std::size_t written = 0;  // the count the write returned
  WriteFailure failure;
};

// The first sentence of the details of an interrupted download: says what is
// known (handed to the port, or not; confirmed, or not) and never more. The
// programmer answers nothing during a download, so a write the port took but
// did not confirm may or may not have reached it.
// In English for the log, in the operator's words for the window's box.
std::string DescribeFailedWrite(const FailedWrite& write, const std::string& port,
                                Wording words = InEnglish);
