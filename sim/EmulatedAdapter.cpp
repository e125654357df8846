#include "sim/EmulatedAdapter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

EmulatedAdapter::EmulatedAdapter(int baudRate) : baudRate_(std::max(baudRate, 1)) {}

EmulatedAdapter::Clock::duration EmulatedAdapter::ByteTime() const {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10'000'000'000LL) /
                                                     baudRate_);
}

std::int64_t EmulatedAdapter::PendingAt(Clock::time_point now) const {
  if (stuck_) return stuckPending_;
  if (now >= lineFreeAt_) return 0;
  // A byte counts as pending until its last bit has left.
  const Clock::duration left = lineFreeAt_ - now;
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
  lineFreeAt_ = std::max(lineFreeAt_, now) + ByteTime() * taken;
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
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stuck_) {
      released_.wait(lock);
      continue;
    }
    const Clock::time_point until = lineFreeAt_;
    if (Clock::now() >= until) return 0;
    // As the kernel's drain: asleep until the line is free, woken early only
    // when the line stops or goes on.
    released_.wait_until(lock, until);
  }
}

void EmulatedAdapter::Stick() {
  const std::lock_guard lock(mutex_);
  if (stuck_) return;
  stuckPending_ = PendingAt(Clock::now());
  stuck_ = true;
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
    lineFreeAt_ = Clock::now() + ByteTime() * stuckPending_;
    stuckPending_ = 0;
  }
  released_.notify_all();
}
