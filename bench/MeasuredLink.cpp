/*
 * Measures serial writes for the station benchmarks. MeasuredLink wraps each slot's link and
 * samples the writing thread's CPU time and voluntary context switches around every write. It
 * notes the costs into a WriteCosts shared by all slots under one mutex. ReadBenchOptions and
 * MeasuredPorts build the options and the port factory that StartMeasuredStation combines, and
 * CostSummary folds the noted costs into one line.
 */
#include "bench/MeasuredLink.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "prepare/ProgrammerProfile.h"
#include "sim/EmulatedAdapter.h"
#include "station/SerialSlotPort.h"

namespace {

WriteCosts::Cost ThreadCost() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  const std::int64_t micros = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL +
                              usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  // Microseconds become nanoseconds: 0 s plus 250 us user and 50 us system gives 300 us, stored as
  // 300000 ns. Voluntary context switches are counted as wake-ups.
  return {micros * 1000, usage.ru_nvcsw};
}

template <typename Value>
Value Percentile(std::vector<Value> values, double share) {
  if (values.empty()) return Value{};
  std::sort(values.begin(), values.end());
  // The index rounds down. With 101 values, share 0.99 picks index 99, and share 1.0 picks the
  // last value, the maximum. An empty list yields a zero value.
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[index];
}

}  // namespace

void WriteCosts::Note(std::size_t slot, Clock::time_point began, bool identify, Cost cost) {
  const std::lock_guard lock(mutex_);
  // A default time_point means not yet seen, so only each slot's first write is kept. The slot
  // must be below the count given to the constructor.
  if (any_[slot] == Clock::time_point{}) any_[slot] = began;
  if (identify) return;
  if (stream_[slot] == Clock::time_point{}) stream_[slot] = began;
  costs_.push_back(cost);
}

WriteCosts::Clock::time_point WriteCosts::FirstAny(std::size_t slot) const {
  const std::lock_guard lock(mutex_);
  return any_[slot];
}

WriteCosts::Clock::time_point WriteCosts::FirstStream(std::size_t slot) const {
  const std::lock_guard lock(mutex_);
  return stream_[slot];
}

std::vector<WriteCosts::Cost> WriteCosts::StreamCosts() const {
  const std::lock_guard lock(mutex_);
  return costs_;
}

std::size_t MeasuredLink::Write(std::span<const std::uint8_t> bytes) {
  const WriteCosts::Clock::time_point began = WriteCosts::Clock::now();
  const WriteCosts::Cost before = ThreadCost();
  const std::size_t written = ForwardingLink::Write(bytes);
  const WriteCosts::Cost after = ThreadCost();
  // A lone "V" byte is identification: it sets the slot's first-any time but neither its
  // first-stream time nor a stream cost.
  const bool identify = bytes.size() == 1 && bytes[0] == 'V';
  costs_.Note(slot_, began, identify, {after.cpuNs - before.cpuNs, after.wakeUps - before.wakeUps});
  return written;
}

std::string CostSummary(const std::vector<WriteCosts::Cost>& costs) {
  std::vector<double> cpu;
  std::vector<std::int64_t> wakeUps;
  double cpuSum = 0;
  double wakeSum = 0;
  for (const WriteCosts::Cost& cost : costs) {
    cpu.push_back(static_cast<double>(cost.cpuNs) / 1000.0);
    wakeUps.push_back(cost.wakeUps);
    cpuSum += cpu.back();
    wakeSum += static_cast<double>(cost.wakeUps);
  }
  // The max with 1 avoids dividing by zero. No costs print as "0 writes" with zero means.
  const double count = std::max<double>(static_cast<double>(costs.size()), 1);
  char line[256];
  std::snprintf(line, sizeof line,
                "%zu writes: CPU per write mean %.1f us, p99 %.0f us; wake-ups per write mean "
                "%.2f, p99 %lld, max %lld",
                costs.size(), cpuSum / count, Percentile(cpu, 0.99), wakeSum / count,
                static_cast<long long>(Percentile(wakeUps, 0.99)),
                static_cast<long long>(Percentile(wakeUps, 1.0)));
  return line;
}

BenchOptions ReadBenchOptions(int argc, char* argv[]) {
  BenchOptions options;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    // A --port or --log with no following value falls through to the else branch and becomes the
    // firmware path. Any later unknown argument replaces the firmware path.
    if (argument == "--port" && index + 1 < argc) {
      options.station.ports.push_back(argv[++index]);
    } else if (argument == "--log" && index + 1 < argc) {
      options.station.log = argv[++index];
    } else if (argument == "--emulated") {
      options.emulated = true;
    } else if (argument == "--bare") {
      options.bare = true;
    } else {
      options.station.firmware = argument;
    }
  }
  return options;
}

SlotPortFactory MeasuredPorts(const std::vector<SlotSetup>& slots, WriteCosts& costs,
                              const BenchOptions& options) {
  std::map<std::string, std::size_t> slotOfPort;
  // If two slots share a port, the later slot's index wins.
  for (std::size_t slot = 0; slot < slots.size(); ++slot) slotOfPort[slots[slot].port] = slot;
  // WriteCosts is captured by reference, so it must outlive the factory; the port-to-slot map is
  // copied. Calling at() on a port that is not among the slots throws.
  return [&costs, emulated = options.emulated, bare = options.bare,
          slotOfPort](const SlotSetup& setup) {
    SlotPort port =
        emulated ? MakeSerialSlotPortWith(setup, EmulatedAdapter::Make(kQz20Programmer.BaudRate()))
                 : MakeSerialSlotPort(setup);
    // Bare rounds keep the plain link, so writes are neither measured nor noted.
    if (bare) return port;
    port.link =
        std::make_unique<MeasuredLink>(std::move(port.link), costs, slotOfPort.at(setup.port));
    return port;
  };
}

std::optional<MeasuredStation> StartMeasuredStation(int argc, char* argv[]) {
  // WriteCosts lives on the heap so its address survives moving the station into the optional. The
  // port factory holds a reference to it.
  MeasuredStation station{ReadBenchOptions(argc, argv), {}, nullptr, {}};
  station.startup = PrepareStation(station.bench.station);
  if (station.startup.refusal != StationStartup::Refusal::None) {
    std::fprintf(stderr, "%s\n", station.startup.error.c_str());
    return std::nullopt;
  }
  station.costs = std::make_unique<WriteCosts>(station.startup.slots.size());
  station.ports = MeasuredPorts(station.startup.slots, *station.costs, station.bench);
  return station;
}

double CpuSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Converts a steady-clock duration to fractional milliseconds.
double Ms(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}
