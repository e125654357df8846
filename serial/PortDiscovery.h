#pragma once

// Tells which serial ports exist. Port n is "COMn"; numbers 1 to 100 are probed.
class PortDiscovery {
 public:
  static constexpr int kHighestPort = 100;

  virtual ~PortDiscovery() = default;
  // False for 0 and negative numbers; opens nothing for a read or a write.
  virtual bool PortExists(int portNumber) = 0;
  // Reads the ports of the machine again, before a new search: a programmer
  // may have been plugged in, or in again, since the last one.
  virtual void Refresh() {}
};
