#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "log/LogRecord.h"

// The latest downloads of a log, newest first, one entry each: its end
// record, or its start record while it has not ended. Only the tail of the
// log is read, so that a log of years costs no more than one of a day; a torn
// last line and lines that are not records are passed over.
std::vector<LogRecord> RecentDownloads(const std::string& path, std::size_t count);

// One line for the operator: "14:03:21  Fixture A  board X  sent", or what
// failed in a few words. The time is local.
std::string DescribeRecentDownload(const LogRecord& record);
