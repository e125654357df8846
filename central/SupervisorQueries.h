#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <string>

class Database;

// What the supervisor's page shows, read from the central record. Every query
// is read only and walks an index, so that a table of millions of records
// answers in milliseconds: the stations by a skip over the (station, time)
// index, each station's latest records from the same index, the last day by
// the time index, the failures by their own partial index.
//
// The JSON is the page's API: times are UTC ("2024-05-02T06:00:00.000Z"), a
// field a record did not have is null, every text is the record's as it
// stands (the page escapes it).
struct SupervisorView {
  QJsonObject overview;  // "stations", "hours", "failures"
  std::string failure;   // empty when every query answered
};

// Every station with its latest round and its slots' results, the boards
// sent and failed per hour over the last day, each station's first-pass
// yield over the last day, and the latest failures.
SupervisorView ReadOverview(Database& database);

struct BoardSearch {
  QJsonArray downloads;  // newest first, at most kBoardSearchLimit
  std::string failure;
};

inline constexpr int kBoardSearchLimit = 50;
// The longest label a search takes: no scanner reads more.
inline constexpr std::size_t kBoardLabelLimit = 200;

// The downloads of boards whose label begins with `label` (exactly as typed:
// '%' and '_' are plain characters), from their end record, or from their
// start record when they never ended.
BoardSearch SearchBoards(Database& database, const std::string& label);

// The newest record's number: it grows with every record stored, so that a
// reader sees in one cheap query whether anything came; -1 on a failure.
long long NewestRecord(Database& database, std::string& failure);
