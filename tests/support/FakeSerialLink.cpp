/*
 * A scripted SerialLink for tests. Opening looks the device up in devices. Each successful write
 * arms one reply, which the next ReadPort returns. failFromWrite and failKind make writes fail
 * from a chosen attempt on. Every accepted write is recorded with the device it went to.
 */
#include "tests/support/FakeSerialLink.h"

bool FakeSerialLink::OpenPort(const std::string& deviceName, const std::string& settings) {
  opened.push_back(deviceName);
  lastSettings = settings;
  const auto found = devices.find(deviceName);
  // A device not in the map opens; a listed device opens only if its opens flag is set.
  open = found == devices.end() || found->second.opens;
  openDevice = open ? deviceName : "";
  // Reopening drops any reply armed before, so a reply never crosses to another device.
  answerPending_ = false;
  return open;
}

void FakeSerialLink::ClosePort() {
  ++closeCalls;
  open = false;
  openDevice.clear();
}

std::string FakeSerialLink::ReadPort() {
  // A second read after one write returns empty, since the reply is consumed here.
  if (!open || !answerPending_) return {};
  answerPending_ = false;
  const auto found = devices.find(openDevice);
  return found == devices.end() ? std::string() : found->second.reply;
}

bool FakeSerialLink::FlushPort() {
  if (open && !flushFails) return true;
  lastWriteFailure_ = {open ? WriteFailure::Kind::NotConfirmed : WriteFailure::Kind::NoPort, 0,
                       open ? "Input/output error" : ""};
  return false;
}

std::size_t FakeSerialLink::Write(std::span<const std::uint8_t> bytes) {
  if (!open) {
    lastWriteFailure_ = {WriteFailure::Kind::NoPort, 0, {}};
    return 0;
  }
  // attempts_ counts only writes made while open and only when failing is set up; with
  // failFromWrite 2, the first two writes succeed and every later one fails.
  if (failFromWrite >= 0 && attempts_++ >= failFromWrite) {
    // A NotConfirmed failure still records the bytes as written; other kinds record nothing.
    const bool taken = failKind == WriteFailure::Kind::NotConfirmed;
    if (taken) {
      writes.emplace_back(bytes.begin(), bytes.end());
      writeDevices.push_back(openDevice);
    }
    lastWriteFailure_ = {failKind, taken ? bytes.size() : 0, "Input/output error"};
    return 0;
  }
  lastWriteFailure_ = {};
  writes.emplace_back(bytes.begin(), bytes.end());
  writeDevices.push_back(openDevice);
  // Only a successful write arms a reply, so a failed write leaves ReadPort empty.
  answerPending_ = true;
  return bytes.size();
}
