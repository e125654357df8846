#pragma once

#include <ostream>
#include <string>
#include <vector>

// qz20-cli ports [--probe]: the port table, COMn and its device; with --probe,
// whether the programmer answers on each.
int RunPorts(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
