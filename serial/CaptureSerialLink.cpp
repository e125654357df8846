/*
 * Captures the link's output in a file instead of a port. OpenPort truncates and opens the file,
 * each Write appends and flushes it, and TakeRecent hands back the bytes of successful writes
 * since its last call. Failures record both the error text and lastWriteFailure_.
 */
#include "serial/CaptureSerialLink.h"

#include <cerrno>
#include <cstring>

CaptureSerialLink::CaptureSerialLink(std::string outputPath) : outputPath_(std::move(outputPath)) {}

CaptureSerialLink::~CaptureSerialLink() { ClosePort(); }

bool CaptureSerialLink::OpenPort(const std::string&, const std::string&) {
  // Any earlier file is closed first, so each open starts a new, empty capture.
  ClosePort();
  file_ = std::fopen(outputPath_.c_str(), "wb");
  if (file_ == nullptr) {
    error_ = outputPath_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void CaptureSerialLink::ClosePort() {
  if (file_ == nullptr) return;
  if (std::fclose(file_) != 0) error_ = outputPath_ + ": " + std::strerror(errno);
  file_ = nullptr;
}

bool CaptureSerialLink::FlushPort() {
  if (file_ == nullptr) {
    lastWriteFailure_ = {WriteFailure::Kind::NoPort, 0, {}};
    return false;
  }
  if (std::fflush(file_) != 0) {
    error_ = outputPath_ + ": " + std::strerror(errno);
    lastWriteFailure_ = {WriteFailure::Kind::NotConfirmed, 0, error_};
    return false;
  }
  return true;
}

std::size_t CaptureSerialLink::Write(std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr) {
    lastWriteFailure_ = {WriteFailure::Kind::NoPort, 0, {}};
    return 0;
  }
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_);
  if (written != bytes.size()) {
    error_ = outputPath_ + ": " + std::strerror(errno);
    lastWriteFailure_ = {WriteFailure::Kind::NotHandedOver, written, error_};
    // A partial write returns 0 and adds nothing to recent_ or the count, though some of its bytes
    // may already be in the file.
    return 0;
  }
  // Flushed as a real port drains, so that a full disk shows at this write.
  if (!FlushPort()) return 0;
  lastWriteFailure_ = {};
  recent_.insert(recent_.end(), bytes.begin(), bytes.end());
  bytesWritten_ += static_cast<std::int64_t>(written);
  return written;
}

std::vector<std::uint8_t> CaptureSerialLink::TakeRecent() {
  std::vector<std::uint8_t> recent;
  recent.swap(recent_);
  return recent;
}
