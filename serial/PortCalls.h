#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>

// The few system calls a port's writes make, behind one seam, so that an
// adapter that is not there (an emulated one, a stuck one) can stand below
// SerialPort while every line of its own code runs. Each behaves as its
// system call does: -1 and errno on failure.
class PortCalls {
 public:
  virtual ~PortCalls() = default;

  // write(2) on the port.
  virtual ssize_t Write(int fd, const void* bytes, std::size_t count) = 0;
  // poll(2) for room in the output queue: >0 room, 0 none within the time.
  virtual int WaitForRoom(int fd, int milliseconds) = 0;
  // ioctl(TIOCOUTQ): the bytes the driver still holds to send.
  virtual int QueuedOutput(int fd, int& pending) = 0;
  // tcdrain(3): blocks until every byte has left the port. It has no limit of
  // its own: SerialPort ends it at its bound with a signal to the calling
  // thread, upon which it returns -1 with EINTR, as tcdrain does.
  virtual int Drain(int fd) = 0;
};

// The system's own calls: what every program uses.
class SystemPortCalls : public PortCalls {
 public:
  static std::shared_ptr<PortCalls> Make() { return std::make_shared<SystemPortCalls>(); }

  ssize_t Write(int fd, const void* bytes, std::size_t count) override;
  int WaitForRoom(int fd, int milliseconds) override;
  int QueuedOutput(int fd, int& pending) override;
  int Drain(int fd) override;
};
