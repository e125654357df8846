#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// Waits for a port's output to drain (tcdrain), but never longer than a bound.
// The drain itself cannot be given a limit: an adapter that never reports its
// transmitter empty holds it forever. So it runs on a thread of its own, one per
// object, on a duplicate of the descriptor; the caller waits at most the bound.
// A drain that outlives its bound is left to end on that thread, and until it
// does, further drains fail at once: a stuck device never costs more threads.
class BoundedDrain {
 public:
  // Blocks until the output of `fd` has drained: 0, or -1 with errno (tcdrain).
  using DrainFunction = std::function<int(int fd)>;

  struct Result {
    enum class Kind {
      Drained,    // every byte has left the port
      Failed,     // the drain failed: `reason` says why
      TimedOut,   // not drained within the bound; the drain goes on alone
      StillBusy,  // an earlier drain has not ended yet
    };
    Kind kind = Kind::Drained;
    std::string reason;
  };

  explicit BoundedDrain(DrainFunction drain);
  ~BoundedDrain();
  BoundedDrain(const BoundedDrain&) = delete;
  BoundedDrain& operator=(const BoundedDrain&) = delete;

  Result Drain(int fd, std::chrono::milliseconds bound);
  // The same in two steps, so that the caller may do something else while
  // the drain runs: Start asks for it (a result when it cannot start: an
  // earlier drain is still busy, or the descriptor cannot be duplicated),
  // Finish waits for it at most `bound`.
  std::optional<Result> Start(int fd);
  Result Finish(std::chrono::milliseconds bound);

 private:
  struct Shared;
  static void Serve(const std::shared_ptr<Shared>& shared);

  // Shared with the thread, which may outlive this object while a drain is stuck.
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};
