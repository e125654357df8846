#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses of qz20-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitFile = 2;

// Runs qz20-cli with its arguments (without the program name).
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
