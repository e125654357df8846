#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses of qz20-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitFile = 2;
inline constexpr int kExitNoProgrammer = 3;
inline constexpr int kExitInterrupted = 4;
inline constexpr int kExitRefused = 5;

class Generico;

// Runs qz20-cli with its arguments (without the program name) on the state
// that main() owns.
int RunCommandLine(const std::vector<std::string>& arguments, Generico& generico, std::ostream& out,
                   std::ostream& err);
