#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prepare/ProgrammerProfile.h"

struct SimOptions {
  std::string link;          // a symlink to the device, removed at exit
  std::string report;        // empty: the report goes to stdout
  bool reportBytes = false;  // every download's areas in the report, byte by byte
  double idleTimeoutSeconds = 10;
  std::string reply{kQz20Programmer.identity};
  bool silent = false;
  bool slowBoot = false;  // no "V" answered before SIGUSR1
  std::int64_t replyDelayMs = 0;
  std::optional<std::int64_t> hangupAfter;  // bytes received before the device hangs up
  std::string capture;                      // every byte received, appended
  std::string expect;                       // a .mot file the last download must equal
};

struct ParsedSimOptions {
  std::optional<SimOptions> options;  // empty when there is no session to run
  std::string output;                 // the help or the version, when asked for
  std::string error;                  // why the arguments were refused, and the usage
};

// Reads the arguments of qz20-sim (without the program name).
ParsedSimOptions ParseSimOptions(const std::vector<std::string>& arguments);

// Reads \r, \n, \\ and \xHH in a reply text; empty on any other escape.
std::optional<std::string> UnescapeReply(std::string_view text);
