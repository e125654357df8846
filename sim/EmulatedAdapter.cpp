/*
 * Models an adapter's output queue with one deadline, lineFreeAt_: the time the last byte taken
 * leaves the line at 10 bits a byte. Write passes bytes straight to the descriptor and moves that
 * deadline, while QueuedOutput and Drain read it under the mutex. Stick freezes the pending count
 * and Release restarts the line from it. Both wake sleeping drains through the eventfd.
 */
#include "sim/EmulatedAdapter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

EmulatedAdapter::EmulatedAdapter(int baudRate)
    : baudRate_(std::max(baudRate, 1)), changed_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EmulatedAdapter::~EmulatedAdapter() {
  if (changed_ >= 0) ::close(changed_);
}

// At 9600 baud a byte takes 10,000,000,000 / 9600 = 1,041,666 ns.
EmulatedAdapter::Clock::duration EmulatedAdapter::ByteTime() const {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10'000'000'000LL) /
                                                     baudRate_);
}

std::int64_t EmulatedAdapter::PendingAt(Clock::time_point now) const {
  if (stuck_) return stuckPending_;
  if (now >= lineFreeAt_) return 0;
  // A byte counts as pending until its last bit has left.
  const Clock::duration left = lineFreeAt_ - now;
  // Rounds up: with 2.5 byte times left, 3 bytes are pending.
  return (left + ByteTime() - Clock::duration(1)) / ByteTime();
}

ssize_t EmulatedAdapter::Write(int fd, const void* bytes, std::size_t count) {
  const ssize_t taken = ::write(fd, bytes, count);
  if (taken <= 0) return taken;
  const std::lock_guard lock(mutex_);
  if (stuck_) {
    stuckPending_ += taken;
    return taken;
  }
  const Clock::time_point now = Clock::now();
  // On an idle line a write starts now; on a busy line it queues behind the bytes still leaving.
  lineFreeAt_ = std::max(lineFreeAt_, now) + ByteTime() * taken;
  // The write that brings the countdown to zero is still taken, and its bytes are among those
  // frozen as pending.
  if (writesBeforeStick_ > 0 && --writesBeforeStick_ == 0) {
    stuckPending_ = PendingAt(now);
    stuck_ = true;
  }
  return taken;
}

int EmulatedAdapter::WaitForRoom(int fd, int milliseconds) {
  pollfd room{fd, POLLOUT, 0};
  return ::poll(&room, 1, milliseconds);
}

int EmulatedAdapter::QueuedOutput(int, int& pending) {
  const std::lock_guard lock(mutex_);
  pending = static_cast<int>(PendingAt(Clock::now()));
  return 0;
}

int EmulatedAdapter::Drain(int) {
  for (;;) {
    timespec left{};
    bool stuck = false;  // then it waits until the line goes on
    {
      const std::lock_guard lock(mutex_);
      stuck = stuck_;
      if (!stuck) {
        const Clock::time_point now = Clock::now();
        if (now >= lineFreeAt_) return 0;
        const auto ns = std::chrono::nanoseconds(lineFreeAt_ - now).count();
        left.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        left.tv_nsec = static_cast<long>(ns % 1'000'000'000);
      }
    }
    // As the kernel's drain: asleep until the line is free, woken early when
    // the line stops or goes on, and ended by a signal.
    pollfd changed{changed_, POLLIN, 0};
    // While stuck there is no timeout, so only the eventfd or a signal to the thread ends the
    // wait. A timeout or a wake-up loops round to look at the line again.
    if (::ppoll(&changed, 1, stuck ? nullptr : &left, nullptr) < 0) return -1;
    std::uint64_t count = 0;
    if ((changed.revents & POLLIN) != 0) (void)::read(changed_, &count, sizeof count);
  }
}

void EmulatedAdapter::LineChanged() {
  const std::uint64_t one = 1;
  (void)::write(changed_, &one, sizeof one);
}

void EmulatedAdapter::Stick() {
  const std::lock_guard lock(mutex_);
  if (stuck_) return;
  stuckPending_ = PendingAt(Clock::now());
  stuck_ = true;
  LineChanged();
}

void EmulatedAdapter::StickAfterWrites(std::int64_t writes) {
  if (writes <= 0) return Stick();
  const std::lock_guard lock(mutex_);
  writesBeforeStick_ = writes;
}

void EmulatedAdapter::Release() {
  {
    const std::lock_guard lock(mutex_);
    if (!stuck_) return;
    stuck_ = false;
    writesBeforeStick_ = -1;
    // The frozen bytes leave from now on at the full rate.
    lineFreeAt_ = Clock::now() + ByteTime() * stuckPending_;
    stuckPending_ = 0;
  }
  LineChanged();
}
