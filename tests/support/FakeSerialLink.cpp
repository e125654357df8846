#include "tests/support/FakeSerialLink.h"

bool FakeSerialLink::OpenPort(const std::string& deviceName, const std::string& settings) {
  opened.push_back(deviceName);
  lastSettings = settings;
  const auto found = devices.find(deviceName);
  open = found == devices.end() || found->second.opens;
  openDevice = open ? deviceName : "";
  answerPending_ = false;
  return open;
}

void FakeSerialLink::ClosePort() {
  ++closeCalls;
  open = false;
  openDevice.clear();
}

std::string FakeSerialLink::ReadPort() {
  if (!open || !answerPending_) return {};
  answerPending_ = false;
  const auto found = devices.find(openDevice);
  return found == devices.end() ? std::string() : found->second.reply;
}

std::size_t FakeSerialLink::Write(std::span<const std::uint8_t> bytes) {
  if (!open) return 0;
  if (failFromWrite >= 0 && attempts_++ >= failFromWrite) return 0;
  writes.emplace_back(bytes.begin(), bytes.end());
  writeDevices.push_back(openDevice);
  answerPending_ = true;
  return bytes.size();
}
