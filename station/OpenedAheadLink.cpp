/*
 * Keeps a port opened ahead, along with the name and settings it was opened with. The next
 * OpenPort with that same pair takes the port without opening it again. Any other OpenPort, and
 * any ClosePort, clears the ahead mark first.
 */
#include "station/OpenedAheadLink.h"

bool OpenedAheadLink::OpenAhead(const std::string& deviceName, const std::string& settings) {
  ahead_ = ForwardingLink::OpenPort(deviceName, settings);
  aheadName_ = deviceName;
  aheadSettings_ = settings;
  return ahead_;
}

bool OpenedAheadLink::KeepAhead() {
  if (ahead_ && RenewOpen()) return true;
  ClosePort();
  return false;
}

bool OpenedAheadLink::OpenPort(const std::string& deviceName, const std::string& settings) {
  const bool taken = ahead_ && deviceName == aheadName_ && settings == aheadSettings_;
  ahead_ = false;
  if (!taken) return ForwardingLink::OpenPort(deviceName, settings);
  // The port is taken as it was opened ahead, and the last open failure is cleared, as a fresh
  // open would leave it.
  lastOpenFailure_ = {};
  return true;
}

void OpenedAheadLink::ClosePort() {
  ahead_ = false;
  ForwardingLink::ClosePort();
}
