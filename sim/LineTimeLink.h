#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "prepare/ProgrammerProfile.h"
#include "serial/PortDiscovery.h"
#include "serial/SerialLink.h"

// A programmer on a real serial line, in process: it answers the
// identification command with its identity, and every write is held for the
// time its bytes take on a line at the profile's baud rate (10 bits a byte),
// as a real adapter's drain holds it.
// A pseudo-terminal drains at once and would hide a design that cannot keep
// its pace on real adapters. It keeps every write with the time it began.
class LineTimeLink : public SerialLink {
 public:
  using Clock = std::chrono::steady_clock;
  struct TimedWrite {
    Clock::time_point began;
    std::vector<std::uint8_t> bytes;
  };

  explicit LineTimeLink(const ProgrammerProfile& profile = kQz20Programmer) : profile_(profile) {}

  bool OpenPort(const std::string& deviceName, const std::string& settings) override;
  void ClosePort() override { open_ = false; }
  std::string ReadPort() override;
  bool FlushPort() override;

  // From this write on (0-based, counted from the first write after the
  // call) the programmer is gone: writes fail, the port is dead.
  void FailFromWrite(std::int64_t write);
  // The programmer does not answer the identification command.
  void SetSilent(bool silent) { silent_ = silent; }

  std::vector<TimedWrite> Writes() const;

 protected:
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

 private:
  const ProgrammerProfile& profile_;
  bool open_ = false;
  bool silent_ = false;
  bool answerDue_ = false;
  std::int64_t failFrom_ = -1;
  mutable std::mutex mutex_;  // Writes() may be read from another thread
  std::vector<TimedWrite> writes_;
};

// One port, COM1, that is always there.
class SinglePortDiscovery : public PortDiscovery {
 public:
  bool PortExists(int portNumber) override { return portNumber == 1; }
};
