#include "prepare/AreaPackets.h"

#include <algorithm>

#include "image/MemoryAreas.h"

using namespace device;

namespace {
std::size_t Offset(std::int64_t page, int packet) {
  return (static_cast<std::size_t>(page) * kPacketsPerPage + static_cast<std::size_t>(packet)) *
         kPacketSize;
}
}  // namespace

PacketSet::PacketSet(std::int64_t pageCount)
    : pageCount_(pageCount),
      bytes_(static_cast<std::size_t>(pageCount) * kPacketsPerPage * kPacketSize, 0x00) {}

PacketBytes PacketSet::Packet(std::int64_t page, int packet) const {
  return PacketBytes(bytes_.data() + Offset(page, packet), kPacketSize);
}

std::span<std::uint8_t, kPacketSize> PacketSet::Packet(std::int64_t page, int packet) {
  return std::span<std::uint8_t, kPacketSize>(bytes_.data() + Offset(page, packet), kPacketSize);
}

PacketSet PacketizeArea(std::span<const std::uint8_t> data) {
  const auto byteCount = static_cast<std::int64_t>(data.size());
  PacketSet set(PageCountOf(byteCount));
  for (std::int64_t page = 0; page < set.PageCount(); ++page) {
    for (int packet = 0; packet < kPacketsPerPage; ++packet) {
      const std::int64_t offset = page * kPageSize + packet * kPacketDataBytes;
      const std::int64_t capacity = packet < kPacketsPerPage - 1 ? kPacketDataBytes : 16;
      const std::int64_t count = std::min(capacity, byteCount - offset);
      // A packet behind the last data byte stays all zero, start byte included.
      if (count <= 0) break;
      auto bytes = set.Packet(page, packet);
      bytes[0] = kPacketStart;
      bytes[1] = static_cast<std::uint8_t>(count);
      std::copy_n(data.begin() + offset, count, bytes.begin() + 2);
      if (packet == kPacketsPerPage - 1 && page != set.LastPage()) {
        std::fill(bytes.begin() + 2 + count, bytes.end(), kPageEndFiller);
      }
    }
  }
  return set;
}
