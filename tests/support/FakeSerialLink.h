#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "serial/SerialLink.h"

// A scripted serial link: which devices open, what each answers to "V", and
// from which write on the writes fail. It keeps every write, one entry each.
class FakeSerialLink : public SerialLink {
 public:
  struct Device {
    bool opens = true;
    std::string reply;  // returned by the first read after a write
  };

  bool OpenPort(const std::string& deviceName, const std::string& settings) override;
  void ClosePort() override;
  std::string ReadPort() override;
  bool FlushPort() override;

  std::map<std::string, Device> devices;  // by device name; others open and stay silent
  long failFromWrite = -1;                // writes from this index on return 0
  // How such a write fails: not taken at all, or taken and then not confirmed.
  WriteFailure::Kind failKind = WriteFailure::Kind::NotHandedOver;
  bool flushFails = false;  // the port is gone after the writes

  bool open = true;
  std::string openDevice;
  std::string lastSettings;
  std::vector<std::vector<std::uint8_t>> writes;
  std::vector<std::string> writeDevices;  // the device each write went to
  std::vector<std::string> opened;
  int closeCalls = 0;

 protected:
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

 private:
  long attempts_ = 0;
  bool answerPending_ = false;
};
