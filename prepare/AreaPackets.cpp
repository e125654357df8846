/*
 * Splits one memory area's bytes into the fixed grid of packets the programmer device receives,
 * and stores that grid as one flat byte array. Each page of the area fills a row of packets; every
 * packet starts with the start byte and its data count, followed by up to its capacity of data
 * bytes. The last packet of a page holds fewer data bytes than the others, and on every page but
 * the last its spare room is filled with the page-end filler. Packets past the end of the data
 * stay all zero.
 */
#include "prepare/AreaPackets.h"

#include <algorithm>

#include "image/MemoryAreas.h"

namespace {

constexpr const ProgrammerProfile& kDevice = kQz20Programmer;

// Byte position of a packet in bytes_: with 5 packets of 62 bytes, page 2 packet 3 starts at (2×5
// + 3) × 62 = 806.
std::size_t Offset(std::int64_t page, int packet) {
  return (static_cast<std::size_t>(page) * kDevice.packetsPerPage +
          static_cast<std::size_t>(packet)) *
         kDevice.packetSize;
}

}  // namespace

PacketSet::PacketSet(std::int64_t pageCount)
    : pageCount_(pageCount),
      bytes_(static_cast<std::size_t>(pageCount) * kDevice.packetsPerPage * kDevice.packetSize,
             0x00) {}

PacketBytes PacketSet::Packet(std::int64_t page, int packet) const {
  return PacketBytes(bytes_.data() + Offset(page, packet), kDevice.packetSize);
}

// The writable overload lets PacketizeArea fill packets in place; neither overload checks bounds,
// which Contains is there for.
std::span<std::uint8_t, kQz20Programmer.packetSize> PacketSet::Packet(std::int64_t page,
                                                                      int packet) {
  return std::span<std::uint8_t, kDevice.packetSize>(bytes_.data() + Offset(page, packet),
                                                     kDevice.packetSize);
}

PacketSet PacketizeArea(std::span<const std::uint8_t> data) {
  const auto byteCount = static_cast<std::int64_t>(data.size());
  const int lastPacket = kDevice.packetsPerPage - 1;
  PacketSet set(PageCountOf(byteCount));
  for (std::int64_t page = 0; page < set.PageCount(); ++page) {
    for (int packet = 0; packet < kDevice.packetsPerPage; ++packet) {
      // Offset into the area data: page 1 packet 2 starts at 256 + 2×60 = 376.
      const std::int64_t offset = page * kDevice.pageSize + packet * kDevice.packetDataBytes;
      const std::int64_t capacity =
          packet < lastPacket ? kDevice.packetDataBytes : kDevice.LastPacketDataBytes();
      // Only the packet holding the last data byte can get less than its capacity.
      const std::int64_t count = std::min(capacity, byteCount - offset);
      // A packet behind the last data byte stays all zero, start byte included.
      if (count <= 0) break;
      auto bytes = set.Packet(page, packet);
      bytes[0] = kDevice.packetStart;
      // The count byte is the number of data bytes actually carried, not the capacity.
      bytes[1] = static_cast<std::uint8_t>(count);
      std::copy_n(data.begin() + offset, count, bytes.begin() + 2);
      // On a full page the last packet carries its 16 data bytes and then filler up to the end of
      // the packet; on the last page the tail keeps its zeros.
      if (packet == lastPacket && page != set.LastPage()) {
        std::fill(bytes.begin() + 2 + count, bytes.end(), kDevice.pageEndFiller);
      }
    }
  }
  return set;
}
