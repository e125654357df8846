#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A pseudo-terminal whose device side a serial port can open; the test holds
// the other side and plays the programmer.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& DevicePath() const { return devicePath_; }
  void Send(const std::string& bytes);
  // Everything that arrives until `count` bytes are there or nothing has come
  // for `quietMs`. The default only keeps a test from hanging; a short one
  // serves a test that expects nothing.
  std::string Receive(std::size_t count, int quietMs = 60000);
  // Closes the programmer's side, as a pulled cable would.
  void HangUp();

 private:
  int master_ = -1;
  std::string devicePath_;
};
