#include "serial/CaptureSerialLink.h"

#include <cerrno>
#include <cstring>

CaptureSerialLink::CaptureSerialLink(std::string outputPath) : outputPath_(std::move(outputPath)) {}

CaptureSerialLink::~CaptureSerialLink() { ClosePort(); }

bool CaptureSerialLink::OpenPort(const std::string&, const std::string&) {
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

std::size_t CaptureSerialLink::Write(std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr) return 0;
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file_);
  // Flushed as a real port drains, so that a full disk shows at this write.
  if (std::fflush(file_) != 0 || written != bytes.size()) {
    error_ = outputPath_ + ": " + std::strerror(errno);
    return 0;
  }
  recent_.insert(recent_.end(), bytes.begin(), bytes.end());
  bytesWritten_ += static_cast<std::int64_t>(written);
  return written;
}

std::vector<std::uint8_t> CaptureSerialLink::TakeRecent() {
  std::vector<std::uint8_t> recent;
  recent.swap(recent_);
  return recent;
}
