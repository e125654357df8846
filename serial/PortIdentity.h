#pragma once

#include <optional>
#include <string>

// What the system knows of the device behind a port, for the download log.
struct PortIdentity {
  std::string resolved;                  // the device the path leads to, symlinks followed
  std::optional<std::string> usbSerial;  // the USB adapter's serial number, where it has one
};

// Follows `device` to the device itself and looks it up among the serial
// ports the system reports. A device that cannot be followed (gone since)
// stands for itself.
PortIdentity IdentifyPort(const std::string& device);
