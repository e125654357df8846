#include "tests/support/GatedLink.h"

#include <chrono>

namespace {
// Only a guard against a hang: a held write waits as long as the test needs.
constexpr std::chrono::seconds kHoldBound{60};
}  // namespace

void WriteGate::HoldFromWrite(std::int64_t index) {
  const std::lock_guard lock(mutex_);
  holdFrom_ = index;
}

void WriteGate::Open() {
  {
    const std::lock_guard lock(mutex_);
    holdFrom_ = -1;
  }
  changed_.notify_all();
}

int WriteGate::Holding() {
  const std::lock_guard lock(mutex_);
  return holding_;
}

void WriteGate::Pass(std::int64_t index) {
  std::unique_lock lock(mutex_);
  const auto held = [&] { return holdFrom_ >= 0 && index >= holdFrom_; };
  if (!held()) return;
  ++holding_;
  changed_.wait_for(lock, kHoldBound, [&] { return !held(); });
  --holding_;
}

std::size_t GatedLink::Write(std::span<const std::uint8_t> bytes) {
  gate_->Pass(writes_++);
  return ForwardingLink::Write(bytes);
}
