/*
 * Turns SIGINT, SIGTERM and SIGUSR1 into reads on a non-blocking descriptor. Start blocks them and
 * opens a signalfd, and Take reads one pending signal. The destructor drains whatever is still
 * pending and restores the mask saved in previous_.
 */
#include "sim/SignalWatch.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

SignalWatch::~SignalWatch() {
  // A signal that ended the session is still pending; unblocked, it would
  // kill the process after all.
  if (fd_ >= 0) {
    // Take returns 0 once the non-blocking read finds nothing left, which ends the drain.
    while (Take() != 0) {
    }
    close(fd_);
  }
  if (blocked_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

bool SignalWatch::Start(std::string& error) {
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGINT);
  sigaddset(&watched, SIGTERM);
  sigaddset(&watched, SIGUSR1);
  // previous_ receives the mask from before the block, and the destructor restores it only when
  // blocked_ is set.
  if (sigprocmask(SIG_BLOCK, &watched, &previous_) != 0) {
    error = std::string("sigprocmask: ") + std::strerror(errno);
    return false;
  }
  blocked_ = true;
  fd_ = signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd_ < 0) {
    error = std::string("signalfd: ") + std::strerror(errno);
    return false;
  }
  return true;
}

int SignalWatch::Take() {
  signalfd_siginfo info{};
  if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}
