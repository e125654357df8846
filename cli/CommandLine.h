#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "control/ExitStatus.h"

class Generico;

// Runs qz20-cli with its arguments (without the program name) on the state
// that main() owns.
int RunCommandLine(const std::vector<std::string>& arguments, Generico& generico, std::ostream& out,
                   std::ostream& err);
