#pragma once

#include <signal.h>

#include <QSocketNotifier>
#include <functional>
#include <memory>

// Ctrl-C (SIGINT) and SIGTERM while a command runs: as long as the watch lives
// the two signals are held back and arrive on a descriptor, so that the command
// stops between two steps, never inside a write, and can say how far it got.
// Where the descriptor cannot be had, the signals keep their usual effect.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The signal that came since the last call, 0 when none; never waits.
  int Take();
  // Calls `interrupted` with the signal from the event loop when one comes.
  void OnSignal(std::function<void(int)> interrupted);
  // Readable while a signal waits to be taken (-1 where there is none): a
  // wait on the network ends on it.
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  sigset_t previous_{};
  bool blocked_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
};

// "Ctrl-C (SIGINT)", "SIGTERM".
const char* SignalName(int signal);
