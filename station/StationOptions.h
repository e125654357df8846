#pragma once

#include <optional>
#include <string>
#include <vector>

#include "station/StationFile.h"

// What the operator gives a station on its command line; both front ends of
// the station (qz20-cli station, qz20-station) take the same.
struct StationOptions {
  std::string firmware;
  std::vector<std::string> ports;  // one slot each, in order
  std::string config;              // a station file
  std::string expectSha256;
  bool strict = false;
  bool repeat = false;
  int rounds = 0;  // with repeat: stop after this many rounds; 0 for no limit
  bool json = false;
  std::string log;
  std::string database;     // the central record's address
  std::string board;        // the label of the first round (per slot: the first board)
  std::string boards;       // "per-slot" or "per-round"; empty: the station file's, else per-round
  bool fullscreen = false;  // the station window fills the screen
};

struct ResolvedStation {
  std::optional<StationSetup> setup;
  std::string error;  // why the options or the station file cannot be used
};

// The station file first, then the command line over it: --port replaces the
// file's slots, FILE.mot its firmware, --expect-sha256 its sha256, --log its
// log, --database its database, --boards its boards, --strict turns strict
// mode on.
ResolvedStation ResolveStationSetup(const StationOptions& options);
