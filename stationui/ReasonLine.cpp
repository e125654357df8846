#include "stationui/ReasonLine.h"

std::string ReasonLine(const std::string& reason, const std::string& port) {
  std::string line = reason.substr(0, reason.find(". "));
  if (!port.empty()) {
    // "/dev/ttyUSB0 (COM1)" as the serial layer names a port of one.
    for (const std::string& name : {port + " (COM1)", port}) {
      for (std::size_t at; (at = line.find(name)) != std::string::npos;) {
        line.replace(at, name.size(), "the port");
      }
    }
  }
  return line;
}
