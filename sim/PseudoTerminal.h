#pragma once

#include <string>

// The device end of a pseudo-terminal. The host opens the slave (/dev/pts/N)
// as its serial port; the device reads and writes the master and, like a real
// device, never holds the host's end open itself.
class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Returns false with the reason in `error`.
  bool Open(std::string& error);
  // Closes the device's end, as a pulled cable would: the host's port is hung
  // up and its writes fail.
  void HangUp();
  // False from the moment the host closes its port until a host opens it
  // again: the master then reads as hung up.
  bool HostPresent() const;

  bool IsOpen() const { return master_ >= 0; }
  int Master() const { return master_; }
  const std::string& DevicePath() const { return path_; }

 private:
  int master_ = -1;
  std::string path_;
};
