#pragma once

#include "log/LogSummary.h"

class Database;

// The records of the central record that the filter admits, read back in the
// order they were stored (each log's in its own order) and made as a log's
// reader makes them, so that a report over them gives the same figures as
// over a log of the same records. The filter is applied by the database; the
// source reads from `database`, which must outlive it.
RecordSource DatabaseRecords(Database& database, const RecordFilter& filter);
