/*
 * Plays a programmer on a serial line inside the process. Write logs each write with its start
 * time under the mutex, arms an answer when the bytes equal the identify command, and sleeps out
 * the line time. ReadPort hands out the armed identity once.
 */
#include "sim/LineTimeLink.h"

#include <thread>

bool LineTimeLink::OpenPort(const std::string&, const std::string&) {
  open_ = true;
  answerDue_ = false;
  return true;
}

std::string LineTimeLink::ReadPort() {
  if (!open_ || !answerDue_ || silent_) return {};
  answerDue_ = false;
  return std::string(profile_.identity);
}

bool LineTimeLink::FlushPort() {
  if (open_) return true;
  lastWriteFailure_ = {WriteFailure::Kind::NoPort, 0, {}};
  return false;
}

void LineTimeLink::FailFromWrite(std::int64_t write) {
  const std::lock_guard lock(mutex_);
  // Counts on from the writes already logged. FailFromWrite(2) after 5 writes sets failFrom_ to 7,
  // so the 8th write overall fails.
  failFrom_ = static_cast<std::int64_t>(writes_.size()) + write;
}

std::vector<LineTimeLink::TimedWrite> LineTimeLink::Writes() const {
  const std::lock_guard lock(mutex_);
  return writes_;
}

std::size_t LineTimeLink::Write(std::span<const std::uint8_t> bytes) {
  if (!open_) {
    lastWriteFailure_ = {WriteFailure::Kind::NoPort, 0, {}};
    return 0;
  }
  const Clock::time_point began = Clock::now();
  {
    const std::lock_guard lock(mutex_);
    if (failFrom_ >= 0 && static_cast<std::int64_t>(writes_.size()) >= failFrom_) {
      // Failing also closes the port, so each later write and FlushPort fails with NoPort.
      open_ = false;
      lastWriteFailure_ = {WriteFailure::Kind::NotHandedOver, 0, "Input/output error"};
      return 0;
    }
    writes_.push_back({began, {bytes.begin(), bytes.end()}});
  }
  if (std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) ==
      profile_.identifyCommand) {
    answerDue_ = true;
  }
  // The drain returns once the last bit has left the line.
  std::this_thread::sleep_until(began +
                                std::chrono::microseconds(static_cast<std::int64_t>(bytes.size()) *
                                                          10 * 1000000 / profile_.BaudRate()));
  // This is reached only after the sleep of 10 bits a byte from `began`. For example, 255 bytes at
  // 9600 baud are held for 265,625 µs.
  lastWriteFailure_ = {};
  return bytes.size();
}
