#pragma once

#include <string>

// The device end of a pseudo-terminal. The host opens the slave (/dev/pts/N)
// as its serial port; the device reads and writes the master.
class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Returns false with the reason in `error`.
  bool Open(std::string& error);
  // Closes both ends the device holds, as a pulled cable would: the host's
  // port is hung up and its writes fail.
  void HangUp();

  bool IsOpen() const { return master_ >= 0; }
  int Master() const { return master_; }
  const std::string& DevicePath() const { return path_; }

 private:
  int master_ = -1;
  // Held open so that the master sees no hang-up when the host closes its
  // port between the probe and the real open.
  int slave_ = -1;
  std::string path_;
};
