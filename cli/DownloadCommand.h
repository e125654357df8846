#pragma once

#include <ostream>
#include <string>

class Generico;

// qz20-cli download FILE.mot [--port DEVICE] [--log FILE]: checks the file,
// finds the programmer on the given device or on the ports of the table, and
// downloads the file with the real state machine at its real timer intervals,
// with a start and an end record in the download log.
struct DownloadOptions {
  std::string firmware;
  std::string port;      // empty: the ports of the table
  std::string log;       // empty: QZ20_LOG, else the user's data folder
  std::string database;  // the central record; empty: QZ20_DATABASE, else none
};

int RunDownload(const DownloadOptions& options, Generico& generico, std::ostream& err);
