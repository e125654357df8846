/*
 * A SerialLink whose opening always succeeds and whose reads yield nothing, so a test can inspect
 * the bytes of each Write call afterwards.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/SerialLink.h"

// A serial link that keeps every write, one entry per write.
class RecordingSerialLink : public SerialLink {
 public:
  bool OpenPort(const std::string&, const std::string&) override { return open = true; }
  void ClosePort() override { open = false; }
  std::string ReadPort() override { return {}; }

  std::vector<std::vector<std::uint8_t>> writes;
  bool open = true;

 protected:
  std::size_t Write(std::span<const std::uint8_t> bytes) override {
    // A closed link records nothing and reports zero bytes written. open starts true, so writes
    // are recorded even without OpenPort.
    if (!open) return 0;
    writes.emplace_back(bytes.begin(), bytes.end());
    return bytes.size();
  }
};
