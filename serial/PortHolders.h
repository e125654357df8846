#pragma once

#include <string>
#include <vector>

#include "image/Wording.h"

// A process that has a device open, found through its open file descriptors.
struct PortHolder {
  int pid = 0;
  std::string name;  // the process's command name, or empty when unreadable
};

// The processes that hold the character device `device` open, by any name
// (a symlink, a /dev/serial/by-id name, a second node with the same device
// number), this process included, except for its descriptor `ownFd` (-1: no
// exception). Processes whose descriptors cannot be read are passed over in
// silence. Empty when `device` is not a character device.
std::vector<PortHolder> FindPortHolders(const std::string& device, int ownFd);

// "sleep (pid 4242), qz20 (pid 17, this program)": the first four, then how
// many more.
Phrase DescribeHolders(const std::vector<PortHolder>& holders);
