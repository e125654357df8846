#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "station/UnitLedger.h"

// What a ledger of board values says: how many values were issued and what
// became of them, and the gaps: the values issued that no board holds as sent.
struct UnitsSummary {
  std::string ledger;
  LedgerContents contents;
  std::int64_t issued = 0;  // values that went to a board (refused ones aside)
  std::map<UnitFate, std::int64_t> byFate;
  std::vector<const LedgerValue*> gaps;  // in the order they were issued
  // With the log: what the log says of each gap's board (its end record's
  // result), by download id; "not in the log" when it has none.
  std::map<std::string, std::string> logResults;
  std::string logFailure;  // the log could not be read
  bool withLog = false;
};

UnitsSummary SummariseUnits(const std::string& ledger, const std::string& log = {});
std::string UnitsSummaryText(const UnitsSummary& summary);
std::string UnitsSummaryJson(const UnitsSummary& summary);
