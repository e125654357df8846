#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses of qz20-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitOutput = 1;  // the capture's output cannot be written
inline constexpr int kExitFile = 2;
inline constexpr int kExitNoProgrammer = 3;
inline constexpr int kExitWriteFailed = 4;
inline constexpr int kExitRefused = 5;
inline constexpr int kExitLog = 6;       // the log of the boards cannot be written
inline constexpr int kExitDatabase = 7;  // the central record cannot be reached, or refused
inline constexpr int kExitUsage = 64;    // as EX_USAGE of sysexits.h
// A command stopped by a signal exits with 128 + its number, as a shell reports
// a program the signal killed: 130 for Ctrl-C (SIGINT), 143 for SIGTERM.
inline constexpr int kExitSignalBase = 128;

class Generico;

// Runs qz20-cli with its arguments (without the program name) on the state
// that main() owns.
int RunCommandLine(const std::vector<std::string>& arguments, Generico& generico, std::ostream& out,
                   std::ostream& err);
