#include "serial/BoundedDrain.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>

struct BoundedDrain::Shared {
  explicit Shared(DrainFunction function) : drain(std::move(function)) {}

  const DrainFunction drain;
  std::mutex mutex;
  std::condition_variable changed;
  int requestFd = -1;  // a duplicate the thread drains and then closes
  bool busy = false;   // a drain was asked for and has not ended
  bool stop = false;
  Result result;
};

BoundedDrain::BoundedDrain(DrainFunction drain)
    : shared_(std::make_shared<Shared>(std::move(drain))) {}

BoundedDrain::~BoundedDrain() {
  bool stuck = false;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    stuck = shared_->busy;
  }
  shared_->changed.notify_all();
  if (!worker_.joinable()) return;
  // A stuck drain keeps its thread until the drain returns; it then sees the
  // stop and ends by itself.
  if (stuck) {
    worker_.detach();
  } else {
    worker_.join();
  }
}

void BoundedDrain::Serve(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->changed.wait(lock, [&] { return shared->stop || shared->requestFd >= 0; });
    if (shared->requestFd < 0) return;
    const int fd = shared->requestFd;
    shared->requestFd = -1;
    lock.unlock();
    Result result;
    if (shared->drain(fd) != 0) result = {Result::Kind::Failed, std::strerror(errno)};
    ::close(fd);
    lock.lock();
    shared->result = result;
    shared->busy = false;
    shared->changed.notify_all();
  }
}

BoundedDrain::Result BoundedDrain::Drain(int fd, std::chrono::milliseconds bound) {
  if (std::optional<Result> refused = Start(fd)) return *refused;
  return Finish(bound);
}

std::optional<BoundedDrain::Result> BoundedDrain::Start(int fd) {
  const std::lock_guard lock(shared_->mutex);
  if (shared_->busy) {
    return Result{Result::Kind::StillBusy, "an earlier drain of the port has not ended"};
  }
  // The thread drains its own descriptor: the caller may close the port while
  // a stuck drain goes on, and its number may then be given to another file.
  const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (duplicate < 0) return Result{Result::Kind::Failed, std::strerror(errno)};
  if (!worker_.joinable()) {
    try {
      worker_ = std::thread(Serve, shared_);
    } catch (const std::system_error& failure) {
      ::close(duplicate);
      return Result{Result::Kind::Failed, failure.what()};
    }
  }
  shared_->requestFd = duplicate;
  shared_->busy = true;
  shared_->changed.notify_all();
  return std::nullopt;
}

BoundedDrain::Result BoundedDrain::Finish(std::chrono::milliseconds bound) {
  std::unique_lock lock(shared_->mutex);
  if (!shared_->changed.wait_for(lock, bound, [&] { return !shared_->busy; })) {
    return {Result::Kind::TimedOut,
            "the port did not finish sending within " + std::to_string(bound.count()) + " ms"};
  }
  return shared_->result;
}
