#pragma once

#include <string>

#include "log/LogSummary.h"

class Database;

// The summary of `qz20-cli log` over the central record: the records the
// filter admits, read back in the order they were stored (each log's in its
// own order) and summarised by the same code as a log, so that the figures
// are the same for the same records. The filter is applied by the database.
LogSummary SummariseDatabase(Database& database, const std::string& shownAddress,
                             const RecordFilter& filter, std::size_t listed = 10);
