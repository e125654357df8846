#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "serial/ForwardingLink.h"

// Holds writes, from a given write of each link on, until it is opened: a
// download waits in its write as it would on an adapter that is slow to take
// its bytes, so that a test can look at a round that is surely still running,
// however busy the machine. The writes before that one pass at once.
class WriteGate {
 public:
  // Holds every link's writes from its write `index` (0-based) on.
  void HoldFromWrite(std::int64_t index);
  // Lets every held and later write pass.
  void Open();
  // How many writes are held now; a test waits for a count while its own
  // event loop runs, since a round starts its slots from there.
  int Holding();

  // Called by a link before its write `index`: returns once the write may go.
  void Pass(std::int64_t index);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t holdFrom_ = -1;
  int holding_ = 0;
};

// A link that does all its work through another, every write through a gate.
class GatedLink : public ForwardingLink {
 public:
  GatedLink(std::unique_ptr<SerialLink> link, std::shared_ptr<WriteGate> gate)
      : ForwardingLink(std::move(link)), gate_(std::move(gate)) {}

 protected:
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

 private:
  std::shared_ptr<WriteGate> gate_;
  std::int64_t writes_ = 0;
};
