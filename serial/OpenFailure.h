#pragma once

#include <string>
#include <vector>

#include "serial/PortHolders.h"

// What the operator reads when a device cannot be opened as the port: the
// device, the system's reason, and the one hint that fits that reason.
struct OpenFailureCause {
  std::string device;
  std::string reason;               // the system's words; empty when it gave none
  bool permissionDenied = false;    // the system refused access or the lock
  std::vector<PortHolder> holders;  // the programs that hold the device open
};

Phrase OpenFailureDetails(const OpenFailureCause& cause);
