#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "prepare/AreaPackets.h"
#include "prepare/TargetTables.h"

// The serial link to the programmer. An implementation provides one port at a
// time and one primitive write; the typed writes below are built on it so that
// every backend sends the same bytes.
class SerialLink {
 public:
  // The transfer buffer holds 256 bytes and a terminating zero follows the
  // data, so one write carries at most 255 bytes.
  static constexpr std::size_t kMaxWrite = 255;

  virtual ~SerialLink() = default;

  virtual bool OpenPort(const std::string& deviceName, const std::string& settings) = 0;
  virtual void ClosePort() = 0;
  // One burst of up to 255 bytes, one character per byte; empty on silence.
  virtual std::string ReadPort() = 0;
  // Waits until every byte written has left the port; false when the port
  // failed or is gone (a cable pulled during the last write shows only here).
  virtual bool FlushPort() = 0;

  // Texts longer than 255 characters go out in pieces of 255; the result is
  // the sum of the counts written.
  std::size_t WriteText(std::string_view text);
  std::size_t WriteBytes(std::span<const std::uint8_t> bytes);
  // Row `row` of a table, 9 bytes; 0 and nothing sent for a row outside it.
  std::size_t WriteRow(const TargetTable& table, int row);
  // 62 bytes; 0 and nothing sent for a packet outside the set.
  std::size_t WritePacket(const PacketSet& set, std::int64_t page, int packet);

 protected:
  // One write of at most kMaxWrite bytes, drained before it returns. Returns
  // the count written: 0 when no port is open or the write failed.
  virtual std::size_t Write(std::span<const std::uint8_t> bytes) = 0;
};
