#pragma once

#include <string>
#include <vector>

#include "station/StationOptions.h"

// The command line of qz20-station: the options and station file of
// qz20-cli station, read by the same code.
struct StationWindowCommand {
  StationOptions options;
  std::string language;  // --language: "it" or "en"; empty: the system's
  bool stop = false;     // --help, --version or wrong usage: print and end with `status`
  int status = 0;
  std::string out;
  std::string err;
};

StationWindowCommand ReadStationWindowArguments(const std::vector<std::string>& arguments);

// The line's station file, which qz20-station without a firmware or a
// station file uses when it exists: QZ20_STATION_FILE when set, else the
// path the package was built with (/etc/qz20/station.ini).
std::string LineStationFile();
