#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "serial/SerialLink.h"

// A dry-run link: "opening" the port creates the output file, and every write
// is appended to it, so the file holds exactly the bytes a real port would
// have put on the wire. Nothing is ever read.
class CaptureSerialLink : public SerialLink {
 public:
  explicit CaptureSerialLink(std::string outputPath);
  ~CaptureSerialLink() override;
  CaptureSerialLink(const CaptureSerialLink&) = delete;
  CaptureSerialLink& operator=(const CaptureSerialLink&) = delete;

  bool OpenPort(const std::string& deviceName, const std::string& settings) override;
  void ClosePort() override;
  std::string ReadPort() override { return {}; }
  bool FlushPort() override;

  // Why the last open or write failed.
  const std::string& Error() const { return error_; }
  // The bytes written since the last call.
  std::vector<std::uint8_t> TakeRecent();
  std::int64_t BytesWritten() const { return bytesWritten_; }

 protected:
  std::size_t Write(std::span<const std::uint8_t> bytes) override;

 private:
  std::string outputPath_;
  std::FILE* file_ = nullptr;
  std::string error_;
  std::vector<std::uint8_t> recent_;
  std::int64_t bytesWritten_ = 0;
};
