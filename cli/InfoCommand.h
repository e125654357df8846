#pragma once

#include <ostream>
#include <string>

// qz20-cli info FILE.mot [--json]: loads the file as the window does, without
// the box, and shows the areas, the rows and packets a download from the window
// sends (target 7), and how long it takes.
class Generico;

struct InfoOptions {
  std::string firmware;
  bool json = false;
  std::string unit;    // a board's own value: where it lies in the download
  std::string config;  // the station file, with --unit
};

int RunInfo(const InfoOptions& options, Generico& generico, std::ostream& out, std::ostream& err);
