#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "serial/SerialLink.h"

// What the benchmarks learn of the writes of every slot: when each slot first
// wrote anything ("V") and first wrote something else (its stream), and what
// each write cost the thread that made it.
class WriteCosts {
 public:
  using Clock = std::chrono::steady_clock;
  struct Cost {
    std::int64_t cpuNs = 0;    // CPU time of the writing thread, user and system
    std::int64_t wakeUps = 0;  // its voluntary context switches: each a sleep and a wake-up
  };

  explicit WriteCosts(std::size_t slots) : any_(slots), stream_(slots) {}

  void Note(std::size_t slot, Clock::time_point began, bool identify, Cost cost);
  Clock::time_point FirstAny(std::size_t slot) const;
  Clock::time_point FirstStream(std::size_t slot) const;
  // Every write but the "V"s.
  std::vector<Cost> StreamCosts() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Clock::time_point> any_;
  std::vector<Clock::time_point> stream_;
  std::vector<Cost> costs_;
};

// A slot's serial link that notes, for WriteCosts, when it wrote and what each
// write cost its thread (getrusage RUSAGE_THREAD around the write).
class MeasuredLink : public SerialLink {
 public:
  MeasuredLink(std::unique_ptr<SerialLink> link, WriteCosts& costs, std::size_t slot)
      : link_(std::move(link)), costs_(costs), slot_(slot) {}

  bool OpenPort(const std::string& name, const std::string& settings) override;
  void ClosePort() override { link_->ClosePort(); }
  std::string ReadPort() override { return link_->ReadPort(); }
  bool FlushPort() override;
  std::string DescribePort(const std::string& name) const override {
    return link_->DescribePort(name);
  }
  bool WaitForInput(int milliseconds) override { return link_->WaitForInput(milliseconds); }
  bool RenewOpen() override { return link_->RenewOpen(); }
  void WatchHangUp(std::function<void()> hungUp) override { link_->WatchHangUp(std::move(hungUp)); }

 protected:
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

 private:
  std::unique_ptr<SerialLink> link_;
  WriteCosts& costs_;
  std::size_t slot_;
};

// "min to max" of the values, and their mean, p99 and max, in one line.
std::string CostSummary(const std::vector<WriteCosts::Cost>& costs);
