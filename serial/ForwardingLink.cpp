/*
 * Passes open, flush and write to the wrapped link, then copies that link's last failure, so the
 * wrapper reports the same outcome.
 */
#include "serial/ForwardingLink.h"

bool ForwardingLink::OpenPort(const std::string& deviceName, const std::string& settings) {
  const bool opened = link_->OpenPort(deviceName, settings);
  lastOpenFailure_ = link_->LastOpenFailure();
  return opened;
}

bool ForwardingLink::FlushPort() {
  const bool flushed = link_->FlushPort();
  lastWriteFailure_ = link_->LastWriteFailure();
  return flushed;
}

std::size_t ForwardingLink::Write(std::span<const std::uint8_t> bytes) {
  const std::size_t written = link_->WriteBytes(bytes);
  lastWriteFailure_ = link_->LastWriteFailure();
  return written;
}
