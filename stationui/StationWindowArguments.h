#pragma once

#include <string>
#include <vector>

#include "station/StationOptions.h"

// The command line of qz20-station: the options and station file of
// qz20-cli station, read by the same code.
struct StationWindowCommand {
  StationOptions options;
  bool stop = false;  // --help, --version or wrong usage: print and end with `status`
  int status = 0;
  std::string out;
  std::string err;
};

StationWindowCommand ReadStationWindowArguments(const std::vector<std::string>& arguments);
