#pragma once

#include <signal.h>

#include <string>

// SIGINT and SIGTERM as a readable descriptor, so that the device loop ends
// cleanly (report written, link removed) instead of dying mid-write; and
// SIGUSR1, the sign that a programmer slow to boot is up.
class SignalWatch {
 public:
  SignalWatch() = default;
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Returns false with the reason in `error`.
  bool Start(std::string& error);
  int Fd() const { return fd_; }
  // The signal that arrived, 0 when none.
  int Take();

 private:
  int fd_ = -1;
  sigset_t previous_{};
  bool blocked_ = false;
};
