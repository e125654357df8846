#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "serial/ForwardingLink.h"
#include "station/Slot.h"
#include "station/StationOptions.h"
#include "station/StationStartup.h"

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
class MeasuredLink : public ForwardingLink {
 public:
  MeasuredLink(std::unique_ptr<SerialLink> link, WriteCosts& costs, std::size_t slot)
      : ForwardingLink(std::move(link)), costs_(costs), slot_(slot) {}

 protected:
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

 private:
  WriteCosts& costs_;
  std::size_t slot_;
};

// What both station benchmarks take: the firmware, the ports (--port DEV, as
// many as the slots), the log (--log FILE), --emulated, and --bare for a
// round whose writes are not measured: the process's CPU is then qz20's own.
struct BenchOptions {
  StationOptions station;
  bool emulated = false;
  bool bare = false;
};
BenchOptions ReadBenchOptions(int argc, char* argv[]);

// Slot ports on the devices of `slots`, on pseudo-terminals as they are or
// with an emulated 57600-baud adapter below each, every write measured unless
// the round is bare.
SlotPortFactory MeasuredPorts(const std::vector<SlotSetup>& slots, WriteCosts& costs,
                              const BenchOptions& options);

// A station as both station benchmarks start it: its options from the
// command line, made ready, each slot's port measured into `costs`.
struct MeasuredStation {
  BenchOptions bench;
  StationStartup startup;
  std::unique_ptr<WriteCosts> costs;  // where the ports' measures go; kept in place
  SlotPortFactory ports;
};
// Nothing (and the reason on stderr) when the station cannot start.
std::optional<MeasuredStation> StartMeasuredStation(int argc, char* argv[]);

// CPU seconds, user and system, of the process (RUSAGE_SELF) or of the
// calling thread (RUSAGE_THREAD).
double CpuSeconds(int who);
double Ms(std::chrono::steady_clock::duration duration);

// "min to max" of the values, and their mean, p99 and max, in one line.
std::string CostSummary(const std::vector<WriteCosts::Cost>& costs);
