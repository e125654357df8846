#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serial/PortDiscovery.h"

// The COM names of the ports on this machine: COM1 is the first device of the
// table, COM2 the second, up to COM100. The table is QZ20_PORTS when that is
// set, else the serial ports the system reports, USB ports (ttyUSB, ttyACM)
// first, each group in natural order.
//
// Every entry is resolved once, when the table is made, so that the presence
// test, the open and the messages all mean the same device: a bare name is
// /dev/NAME, a relative path with a '/' is taken from the current directory.
class PortTable : public PortDiscovery {
 public:
  static PortTable FromSystem();
  // A fixed table: Refresh() keeps it as it is.
  explicit PortTable(const std::vector<std::string>& devices);

  const std::vector<std::string>& Devices() const { return devices_; }
  // The device of "\\.\COMn" or "COMn"; empty when the name is not in the table.
  std::optional<std::string> DeviceFor(const std::string& portName) const;
  // "/dev/ttyUSB0 (COM1)" for "\\.\COM1" or "COM1"; the name itself when it
  // is not in the table.
  std::string Describe(const std::string& portName) const;

  // True when n is in the table and its device exists.
  bool PortExists(int portNumber) override;
  // A table from the system reads the system again (QZ20_PORTS again when set).
  void Refresh() override;

 private:
  std::vector<std::string> devices_;
  bool fromSystem_ = false;
};

// The number n of "\\.\COMn" or "COMn"; 0 for any other name.
int ComNumber(const std::string& portName);

// The device a port name means: a bare name is /dev/NAME, a relative path with
// a '/' is taken from the current directory, an absolute path stays as it is.
std::string ResolveDevice(const std::string& name);

// True when the two port names mean the same device: the same node, or two
// nodes of the same character device, whatever names (symlinks, by-id or
// by-path names) lead there; for devices that are not there now, the same
// path once resolved.
bool SamePortDevice(const std::string& a, const std::string& b);

// The entries of a QZ20_PORTS value. A ':' separates two entries only where
// the next one starts with '/' or is empty, so that names holding ':', as
// those under /dev/serial/by-path do, stay whole. Empty entries are dropped.
std::vector<std::string> SplitPortList(std::string_view list);

// Orders device paths: USB ports first, then the rest, each in natural order
// (ttyUSB2 before ttyUSB10).
void SortSerialDevices(std::vector<std::string>& devices);
