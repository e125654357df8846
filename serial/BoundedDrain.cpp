#include "serial/BoundedDrain.h"

#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What a drain is given once more after its bound has passed: the process
// may have been kept from running past the bound while the port had long
// drained, and a last short try tells that from a stuck port.
constexpr milliseconds kLastTry{100};

// The signal that ends a drain at its bound. Its handler does nothing: the
// signal is there only to make the waiting call return EINTR.
int BoundSignal() { return SIGRTMIN + 3; }

void Ignore(int) {}

// Once per process: the handler, without SA_RESTART, so that the drain
// returns instead of being restarted.
void InstallBoundSignal() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = Ignore;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(BoundSignal(), &action, nullptr);
  });
}

// A one-shot timer that signals the thread that made it; one per thread,
// made on its first drain and deleted with the thread.
class ThreadAlarm {
 public:
  ThreadAlarm() {
    InstallBoundSignal();
    sigset_t bound;
    sigemptyset(&bound);
    sigaddset(&bound, BoundSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &bound, nullptr);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = BoundSignal();
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) error_ = errno;
  }
  ~ThreadAlarm() {
    if (error_ == 0) ::timer_delete(timer_);
  }
  ThreadAlarm(const ThreadAlarm&) = delete;
  ThreadAlarm& operator=(const ThreadAlarm&) = delete;

  // 0, or the errno of a timer that could not be made.
  int Error() const { return error_; }

  void Set(Clock::duration after) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(after).count();
    itimerspec when{};
    // Zero would disarm it: a bound already past fires at once.
    when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    when.it_value.tv_nsec = ns > 0 ? static_cast<long>(ns % 1'000'000'000) : 1;
    ::timer_settime(timer_, 0, &when, nullptr);
  }
  void Clear() {
    const itimerspec never{};
    ::timer_settime(timer_, 0, &never, nullptr);
  }

 private:
  timer_t timer_{};
  int error_ = 0;
};

}  // namespace

BoundedDrain::BoundedDrain(DrainFunction drain) : drain_(std::move(drain)) {}

BoundedDrain::Result BoundedDrain::Drain(int fd, milliseconds bound) {
  thread_local ThreadAlarm alarm;
  if (alarm.Error() != 0) return {Result::Kind::Failed, std::strerror(alarm.Error())};
  const Clock::time_point deadline = Clock::now() + bound;
  bool lastTry = false;
  for (;;) {
    alarm.Set(lastTry ? Clock::duration(kLastTry) : deadline - Clock::now());
    const int drained = drain_(fd);
    const int error = errno;
    alarm.Clear();
    if (drained == 0) return {};
    if (error != EINTR) return {Result::Kind::Failed, std::strerror(error)};
    // Another signal: the drain goes on for the rest of its time.
    if (!lastTry && Clock::now() < deadline) continue;
    if (lastTry) {
      return {Result::Kind::TimedOut,
              "the port did not finish sending within " + std::to_string(bound.count()) + " ms"};
    }
    lastTry = true;
  }
}
