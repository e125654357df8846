#pragma once

#include <ostream>
#include <string>

// qz20-cli upload [LOG] [--database URL]: uploads the records of a log that
// the central record does not hold yet (a backfill, a PC that was offline),
// with a progress bar on a terminal.
struct UploadOptions {
  std::string log;       // empty: QZ20_LOG, else the default log
  std::string database;  // empty: QZ20_DATABASE
};

int RunUpload(const UploadOptions& options, std::ostream& out, std::ostream& err);
