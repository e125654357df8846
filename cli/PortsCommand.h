#pragma once

#include <ostream>

// qz20-cli ports [--probe]: the port table, COMn and its device; with --probe,
// whether the programmer answers on each, listening as long as a download's
// probe does, and whether a download would reach it.
struct PortsOptions {
  bool probe = false;
};

int RunPorts(const PortsOptions& options, std::ostream& out, std::ostream& err);
