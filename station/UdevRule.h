#pragma once

#include <optional>
#include <string>
#include <vector>

// A USB serial adapter as the system describes it.
struct UsbSerialPort {
  std::string device;  // /dev/ttyUSB0
  int vendorId = 0;    // 0 when unknown
  int productId = 0;
  std::string serialNumber;  // empty when the adapter has none
  std::string description;
};

// A udev rule for the programmers: ModemManager leaves them alone (its probes
// would write into a programmer that never answers during a download), the
// dialout group may use them, and each gets a stable name,
// /dev/qz20-SERIAL, for the station file. Adapters without a serial number
// can only be told apart by their USB socket: their lines say so. Nothing
// when no USB adapter is among `ports`: a rule without a line would install
// as if it did something.
std::optional<std::string> MakeUdevRule(const std::vector<UsbSerialPort>& ports);

// The USB serial adapters plugged in now.
std::vector<UsbSerialPort> PluggedUsbSerialPorts();
