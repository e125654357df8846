#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "serial/PortCalls.h"

// A USB serial adapter at its baud rate, below SerialPort: the bytes go to
// the port (a pseudo-terminal, whose reader plays the programmer) at once, as
// a driver takes them, but its queue answers as a real adapter's does: the
// bytes pending fall at the line's rate (10 bits a byte) and the drain
// returns only once the last of them has left. A pseudo-terminal alone
// reports nothing queued and drains at once, so it hides every wait a real
// adapter makes a host do.
//
// Stick() makes it an adapter whose line has stopped: nothing more leaves,
// the queue keeps its bytes and a drain does not return until Release().
// As the kernel's, its drain waits in a system call that a signal to the
// waiting thread ends with EINTR.
class EmulatedAdapter : public PortCalls {
 public:
  using Clock = std::chrono::steady_clock;

  explicit EmulatedAdapter(int baudRate);
  ~EmulatedAdapter() override;
  EmulatedAdapter(const EmulatedAdapter&) = delete;
  EmulatedAdapter& operator=(const EmulatedAdapter&) = delete;
  static std::shared_ptr<EmulatedAdapter> Make(int baudRate) {
    return std::make_shared<EmulatedAdapter>(baudRate);
  }

  ssize_t Write(int fd, const void* bytes, std::size_t count) override;
  int WaitForRoom(int fd, int milliseconds) override;
  int QueuedOutput(int fd, int& pending) override;
  int Drain(int fd) override;

  // The line stops now, or once `writes` more writes have been taken.
  void Stick();
  void StickAfterWrites(std::int64_t writes);
  // The line goes on where it stopped.
  void Release();

 private:
  Clock::duration ByteTime() const;
  // Bytes still to leave at `now`; with the mutex held.
  std::int64_t PendingAt(Clock::time_point now) const;
  // Wakes the drains, to look again at the line.
  void LineChanged();

  const int baudRate_;
  std::mutex mutex_;
  const int changed_;  // an eventfd, readable once the line stopped or went on
  // When the last byte taken will have left the line, while it runs.
  Clock::time_point lineFreeAt_{};
  bool stuck_ = false;
  std::int64_t stuckPending_ = 0;  // the queue as the line stopped, and since
  std::int64_t writesBeforeStick_ = -1;
};
