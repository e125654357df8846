#pragma once

#include <chrono>
#include <functional>
#include <string>

// Waits for a port's output to drain (tcdrain), but never longer than a bound,
// on the caller's own thread. The drain cannot be given a limit of its own (an
// adapter that never reports its transmitter empty holds it forever), but it
// waits in the kernel as a signal can end it: a timer of the calling thread
// sends that thread a signal at the bound, and the drain returns EINTR. So a
// write costs one wait in the kernel however long its bytes take, and no
// other thread.
class BoundedDrain {
 public:
  // Blocks until the output of `fd` has drained: 0, or -1 with errno
  // (tcdrain). A signal to the calling thread ends it with EINTR.
  using DrainFunction = std::function<int(int fd)>;

  struct Result {
    enum class Kind {
      Drained,   // every byte has left the port
      Failed,    // the drain failed: `reason` says why
      TimedOut,  // not drained within the bound
    };
    Kind kind = Kind::Drained;
    std::string reason;
  };

  explicit BoundedDrain(DrainFunction drain);

  Result Drain(int fd, std::chrono::milliseconds bound);

 private:
  DrainFunction drain_;
};
