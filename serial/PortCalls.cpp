/*
 * Passes each PortCalls operation straight to its system call, so the results and errno are the
 * system's own.
 */
#include "serial/PortCalls.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

ssize_t SystemPortCalls::Write(int fd, const void* bytes, std::size_t count) {
  return ::write(fd, bytes, count);
}

int SystemPortCalls::WaitForRoom(int fd, int milliseconds) {
  pollfd room{fd, POLLOUT, 0};
  return ::poll(&room, 1, milliseconds);
}

int SystemPortCalls::QueuedOutput(int fd, int& pending) { return ::ioctl(fd, TIOCOUTQ, &pending); }

int SystemPortCalls::Drain(int fd) { return ::tcdrain(fd); }
