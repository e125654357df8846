#pragma once

#include <ostream>
#include <string>

// qz20-cli log [FILE]: the shift report of a download log: boards sent,
// rejected and still held, attempts and first-pass yield, in all and per
// slot, programmer and file; the failures by cause; the downloads that
// started and never ended; with --boards every board label. With --database,
// the same over the records of every station in the central record.
struct LogOptions {
  std::string log;      // empty: QZ20_LOG, else the user's data folder
  std::string since;    // only records from then on: ISO 8601, today, or a duration back
  std::string until;    // only records before then (as since)
  bool all = false;     // every failure, not only the latest ten
  bool boards = false;  // every board label with its attempts
  bool csv = false;
  bool json = false;
  std::string database;  // the central record instead of a log
  std::string station;   // only this station's records
  std::string ledger;    // --units: a station's ledger of board values
};

int RunLog(const LogOptions& options, std::ostream& out, std::ostream& err);
