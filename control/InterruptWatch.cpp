/*
 * Blocks SIGINT and SIGTERM and reads them from a non-blocking signalfd, so a command can poll
 * with Take or be called from the Qt event loop through OnSignal. If either step fails, the
 * previous mask is restored and the signals act as usual.
 */
#include "control/InterruptWatch.h"

#include <sys/signalfd.h>
#include <unistd.h>

InterruptWatch::InterruptWatch() {
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGINT);
  sigaddset(&watched, SIGTERM);
  // previous_ keeps the old mask for restoring on failure and in the destructor.
  if (sigprocmask(SIG_BLOCK, &watched, &previous_) != 0) return;
  blocked_ = true;
  fd_ = signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd_ < 0) {
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
    blocked_ = false;
  }
}

InterruptWatch::~InterruptWatch() {
  notifier_.reset();
  // A signal already taken must not strike again once unblocked; one that came
  // after the last look is taken here too, the command having ended anyway.
  if (fd_ >= 0) {
    while (Take() != 0) {
    }
    close(fd_);
  }
  if (blocked_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

int InterruptWatch::Take() {
  if (fd_ < 0) return 0;
  signalfd_siginfo info{};
  // A short or failed read, including one with no signal waiting on the non-blocking descriptor,
  // counts as no signal.
  if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

void InterruptWatch::OnSignal(std::function<void(int)> interrupted) {
  if (fd_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                   [this, interrupted = std::move(interrupted)] {
                     // An activation that finds nothing to read does not call back.
                     if (const int signal = Take(); signal != 0) interrupted(signal);
                   });
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl-C (SIGINT)";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}
