#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "log/LogRecord.h"

// What reading a log found besides its records.
struct LogReading {
  std::string failure;  // the log could not be read; the path and the system's reason
  std::int64_t records = 0;
  // Lines before the last that are not records (1-based numbers, the first
  // few of them) and how many there are in all.
  std::vector<std::int64_t> invalidLines;
  std::int64_t invalidLineCount = 0;
  // The number of the last line when it is torn: it has no final newline or
  // is not a record, as when the program was stopped while writing it. 0 when
  // the last line is whole.
  std::int64_t tornLastLine = 0;
  // Lines longer than kMaxLogLineLength, passed over unread (counted among
  // the invalid lines, or as the torn last line).
  std::int64_t overlongLineCount = 0;
};

// No record is anywhere near this long; a longer line is no record.
inline constexpr std::size_t kMaxLogLineLength = 1 << 20;

// Reads a log line by line, handing each record to `onRecord` in file order.
// Blank lines are passed over; a torn last line and invalid lines are
// skipped and reported. Memory stays bounded: the log is never held whole,
// nor a line longer than kMaxLogLineLength. A read that fails is a failure,
// never the end of the log.
LogReading ReadLog(const std::string& path, const std::function<void(const LogRecord&)>& onRecord,
                   std::size_t listedInvalidLines = 10);
// The same for a file already open; `path` names it in a failure.
LogReading ReadLogStream(std::FILE* file, const std::string& path,
                         const std::function<void(const LogRecord&)>& onRecord,
                         std::size_t listedInvalidLines = 10);
