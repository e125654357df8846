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
  QJsonObject view;
  std::string failure;  // empty when every query answered
};

// What changes with every record and is found through indexes in a few
// milliseconds however large the table: "stations", each with its host, last
// record and latest round with its slots' results; and "failures", the latest.
SupervisorView ReadRecent(Database& database);

// What sums the last day's records, and so takes longer the busier the day:
// "hours", the downloads sent and failed in each of the last 24 hours, and
// "days", by station name: downloads sent and failed, boards, and boards sent
// by their first download (first-pass yield).
SupervisorView ReadDay(Database& database);

// The day's figures of a station that has none.
QJsonObject EmptyDay();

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
