#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses of qz20-sim.
inline constexpr int kSimExitClean = 0;      // no violation, and the download matched --expect
inline constexpr int kSimExitViolation = 1;  // a violation, or a difference from --expect
inline constexpr int kSimExitSetup = 2;      // the device, a file or the link could not be set up
inline constexpr int kSimExitUsage = 64;     // wrong arguments, as EX_USAGE of sysexits.h

// Runs qz20-sim with its arguments (without the program name): prints the
// device path as the first line of `out`, plays the programmer until the
// session ends, then writes the report.
int RunSim(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
