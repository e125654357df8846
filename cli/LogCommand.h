#pragma once

#include <ostream>
#include <string>

// qz20-cli log [FILE] [--json]: what a download log holds: rounds, boards sent
// and failed per slot and per file, the failures with their reasons, and the
// downloads that started and never ended.
struct LogOptions {
  std::string log;  // empty: QZ20_LOG, else the user's data folder
  bool json = false;
  std::string ledger;  // --units: a station's ledger of board values
};

int RunLog(const LogOptions& options, std::ostream& out, std::ostream& err);
