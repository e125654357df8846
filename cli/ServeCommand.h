#pragma once

#include <ostream>
#include <string>

// qz20-cli serve [--database URL] [--listen HOST:PORT]: the supervisor's
// page and its read-only JSON API over the central record, until Ctrl-C.
struct ServeOptions {
  std::string database;  // empty: QZ20_DATABASE
  std::string listen = "127.0.0.1:8080";
};

int RunServe(const ServeOptions& options, std::ostream& out, std::ostream& err);
