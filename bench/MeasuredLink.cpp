#include "bench/MeasuredLink.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

WriteCosts::Cost ThreadCost() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  const std::int64_t micros = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL +
                              usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  return {micros * 1000, usage.ru_nvcsw};
}

template <typename Value>
Value Percentile(std::vector<Value> values, double share) {
  if (values.empty()) return Value{};
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[index];
}

}  // namespace

void WriteCosts::Note(std::size_t slot, Clock::time_point began, bool identify, Cost cost) {
  const std::lock_guard lock(mutex_);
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

bool MeasuredLink::OpenPort(const std::string& name, const std::string& settings) {
  const bool opened = link_->OpenPort(name, settings);
  lastOpenFailure_ = link_->LastOpenFailure();
  return opened;
}

bool MeasuredLink::FlushPort() {
  const bool flushed = link_->FlushPort();
  lastWriteFailure_ = link_->LastWriteFailure();
  return flushed;
}

std::size_t MeasuredLink::Write(std::span<const std::uint8_t> bytes) {
  const WriteCosts::Clock::time_point began = WriteCosts::Clock::now();
  const WriteCosts::Cost before = ThreadCost();
  const std::size_t written = link_->WriteBytes(bytes);
  const WriteCosts::Cost after = ThreadCost();
  lastWriteFailure_ = link_->LastWriteFailure();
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
