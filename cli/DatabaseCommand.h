#pragma once

#include <ostream>
#include <string>

// qz20-cli db init|schema [--database URL]: creates or migrates the central
// record's tables (any number of times), or prints their SQL.
struct DatabaseOptions {
  std::string database;    // empty: QZ20_DATABASE
  bool printOnly = false;  // db schema: print the SQL, connect to nothing
};

int RunDatabase(const DatabaseOptions& options, std::ostream& out, std::ostream& err);
