/*
 * Checks whether a board's value field can sit in a loaded image, lays the value's bytes into the
 * image's areas, and finds the download packets that carry those bytes. UnitFieldProblem accepts a
 * field only when it lies wholly inside one present area and clear of data the load dropped or
 * relocated. PatchUnit and PacketsHoldingField both take their areas from AreasHoldingField, so
 * they agree on which areas hold any byte of the field, in index order. Packet layout comes from
 * the kQz20Programmer profile.
 */
#include "station/UnitPlacement.h"

#include <algorithm>
#include <cstdio>

#include "prepare/ProgrammerProfile.h"

namespace {

// At least six upper-case hex digits after "0x": 0xC000 gives "0x00C000", and wider addresses take
// more digits.
std::string Hex(std::int64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(address));
  return text;
}

// Both ranges are half-open, so ranges that only touch do not overlap: [0x10,0x14) and [0x14,0x18)
// fail the second test, since 0x14 < 0x14 is false.
bool Overlaps(std::int64_t first, std::int64_t end, std::int64_t otherFirst,
              std::int64_t otherEnd) {
  return first < otherEnd && otherFirst < end;
}

// One past the area's last byte.
std::int64_t AreaEnd(const MemoryArea& area) {
  return area.startAddress + static_cast<std::int64_t>(area.data.size());
}

}  // namespace

// The checks run in order: dropped data, then the relocated run, then containment. The first one
// that fails gives the reason.
std::optional<std::string> UnitFieldProblem(const LoadedImage& image, std::int64_t address,
                                            std::size_t bytes) {
  const std::int64_t end = address + static_cast<std::int64_t>(bytes);
  // The text shows the last byte, not the end: address 0x100 with 4 bytes reads "0x000100-0x000103
  // (4 bytes)".
  const std::string field =
      "the field " + Hex(address) + "-" + Hex(end - 1) + " (" + std::to_string(bytes) + " bytes)";
  for (const DroppedData& dropped : image.dropped.listed) {
    // A dropped entry of zero bytes still counts as covering its own address.
    if (Overlaps(address, end, dropped.address,
                 dropped.address + std::max<std::int64_t>(dropped.bytes, 1))) {
      return field + " lies in data the load leaves out (line " + std::to_string(dropped.line) +
             "); the boards would not receive their value there";
    }
  }
  if (const std::optional<RelocatedRun>& moved = image.dropped.relocated) {
    // A field is refused if it touches the run either where the file puts it or where it is
    // programmed.
    if (Overlaps(address, end, moved->fileAddress, moved->fileAddress + moved->bytes) ||
        Overlaps(address, end, moved->programmedAddress, moved->programmedAddress + moved->bytes)) {
      return field + " lies in the run of line " + std::to_string(moved->line) +
             ", which is programmed at other addresses than the file gives (" +
             Hex(moved->fileAddress) + " is programmed at " + Hex(moved->programmedAddress) + ")";
    }
  }
  // The field must fit inside a single area, so a field that spans two adjacent present areas is
  // refused.
  for (const MemoryArea& area : image.areas) {
    if (area.IsPresent() && address >= area.startAddress && end <= AreaEnd(area))
      return std::nullopt;
  }
  return field +
         " is not wholly inside a present area of the firmware; the areas go to the "
         "boards, and nothing else";
}

// Any overlap counts, even a single byte, so this can list areas that hold only part of the field.
std::vector<int> AreasHoldingField(const MemoryAreaArray& areas, std::int64_t address,
                                   std::size_t bytes) {
  std::vector<int> holding;
  for (int index = 0; index < kAreaCount; ++index) {
    const MemoryArea& area = areas[index];
    if (area.IsPresent() && Overlaps(address, address + static_cast<std::int64_t>(bytes),
                                     area.startAddress, AreaEnd(area))) {
      holding.push_back(index);
    }
  }
  return holding;
}

void PatchUnit(MemoryAreaArray& areas, std::int64_t address, std::span<const std::uint8_t> bytes) {
  for (const int index : AreasHoldingField(areas, address, bytes.size())) {
    MemoryArea& area = areas[index];
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // Bytes that fall outside this area are skipped. With an area at 0x1000 of 16 bytes and a
      // 4-byte field at 0x100E, offsets 14 and 15 are written and 16 and 17 are not.
      const std::int64_t offset = address + static_cast<std::int64_t>(at) - area.startAddress;
      if (offset >= 0 && offset < static_cast<std::int64_t>(area.data.size())) {
        area.data[static_cast<std::size_t>(offset)] = bytes[at];
      }
    }
  }
}

// Each page is pageSize bytes counted from the area's start. Within a page, packets carry
// packetDataBytes each, except the last, which carries LastPacketDataBytes. A 4-byte field that
// begins 2 bytes before a packet boundary gives two pieces: 2 bytes at the end of one packet with
// fieldOffset 0, then 2 bytes at data offset 0 of the next packet with fieldOffset 2.
std::vector<FieldInPacket> PacketsHoldingField(const MemoryAreaArray& areas, std::int64_t address,
                                               std::size_t bytes) {
  constexpr const ProgrammerProfile& kProfile = kQz20Programmer;
  constexpr int kHeader = 2;  // start byte and data count
  std::vector<FieldInPacket> pieces;
  for (const int index : AreasHoldingField(areas, address, bytes)) {
    const MemoryArea& area = areas[index];
    const std::int64_t first = std::max(address, area.startAddress);
    const std::int64_t end = std::min(address + static_cast<std::int64_t>(bytes), AreaEnd(area));
    for (std::int64_t at = first; at < end;) {
      const std::int64_t offset = at - area.startAddress;
      const std::int64_t page = offset / kProfile.pageSize;
      const int inPage = static_cast<int>(offset % kProfile.pageSize);
      // The clamp puts any bytes beyond the last full packet boundary of the page into the last
      // packet.
      const int packet = std::min(inPage / kProfile.packetDataBytes, kProfile.packetsPerPage - 1);
      const int packetFirst = packet * kProfile.packetDataBytes;
      const int packetBytes = packet == kProfile.packetsPerPage - 1 ? kProfile.LastPacketDataBytes()
                                                                    : kProfile.packetDataBytes;
      const int taken =
          static_cast<int>(std::min<std::int64_t>(end - at, packetFirst + packetBytes - inPage));
      // The piece's offset counts from the packet's start byte, so the two header bytes come
      // before the data offset.
      pieces.push_back({index, page, packet, kHeader + inPage - packetFirst, taken, at - address});
      at += taken;
    }
  }
  return pieces;
}
