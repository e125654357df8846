#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "prepare/ProgrammerProfile.h"

using PacketBytes = std::span<const std::uint8_t, kQz20Programmer.packetSize>;

// The packets of one area: pages x 5 packets x 62 bytes. Page p carries the
// area bytes p*256 to p*256+255. The packets carry no address: the device
// places the data by the position of each packet in the stream, so the whole
// grid goes out, empty packets included.
class PacketSet {
 public:
  PacketSet() = default;
  explicit PacketSet(std::int64_t pageCount);  // every byte 0x00

  std::int64_t PageCount() const { return pageCount_; }
  std::int64_t LastPage() const { return pageCount_ - 1; }
  bool Contains(std::int64_t page, int packet) const {
    return page >= 0 && page < pageCount_ && packet >= 0 && packet < kQz20Programmer.packetsPerPage;
  }
  PacketBytes Packet(std::int64_t page, int packet) const;
  std::span<std::uint8_t, kQz20Programmer.packetSize> Packet(std::int64_t page, int packet);
  bool operator==(const PacketSet&) const = default;

 private:
  std::int64_t pageCount_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// Cuts an area's bytes (at least one) into its packet set.
PacketSet PacketizeArea(std::span<const std::uint8_t> data);
