#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serial/PortDiscovery.h"

// The COM names of the ports on this machine: COM1 is the first device of the
// table, COM2 the second, up to COM100. The table is QZ20_PORTS when that is
// set (device paths separated by colons), else the serial ports the system
// reports, USB ports (ttyUSB, ttyACM) first, each group in natural order.
class PortTable : public PortDiscovery {
 public:
  static PortTable FromSystem();
  explicit PortTable(std::vector<std::string> devices);

  const std::vector<std::string>& Devices() const { return devices_; }
  // The device of "\\.\COMn" or "COMn"; empty when the name is not in the table.
  std::optional<std::string> DeviceFor(const std::string& portName) const;

  // True when n is in the table and its device exists.
  bool PortExists(int portNumber) override;

 private:
  std::vector<std::string> devices_;
};

// The number n of "\\.\COMn" or "COMn"; 0 for any other name.
int ComNumber(const std::string& portName);

// Orders device paths: USB ports first, then the rest, each in natural order
// (ttyUSB2 before ttyUSB10).
void SortSerialDevices(std::vector<std::string>& devices);
