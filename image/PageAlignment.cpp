/*
 * Prepares placed areas for a device that learns only the page an area starts in.
 * PlaceAreasOnPages first removes and reports areas starting in page 0. It then looks for overlaps
 * on the remaining areas before any padding is added, so the overlaps reflect the file's bytes.
 * Last, it extends each area that starts inside a page down to that page's first address. The
 * padding reads from a copy taken beforehand, so one area's fill never feeds another's.
 */
#include "image/PageAlignment.h"

#include "image/AreaOverlaps.h"

namespace {

constexpr std::int64_t kPageSize = 256;
constexpr std::uint8_t kErased = 0xFF;

void LeaveOutAreasInPageZero(MemoryAreaArray& areas,
                             const std::array<std::int64_t, kAreaCount>& startLines,
                             DroppedDataList& report) {
  for (int index = 0; index < kAreaCount; ++index) {
    MemoryArea& area = areas[index];
    // Start address 0 already counts as absent; starts 1 to 255 would put the area's page at
    // address 0.
    if (!area.IsPresent() || area.startAddress >= kPageSize) continue;
    report.Add({DroppedData::Kind::AreaInPageZero, area.startAddress,
                static_cast<std::int64_t>(area.data.size()), startLines[index]});
    // Resetting to a default MemoryArea makes IsPresent false, so later steps skip the area.
    area = MemoryArea{};
  }
}

// The byte the image holds at `address` outside area `except`: the one of the
// area sent last, as the device keeps it.
std::optional<std::uint8_t> ImageByteAt(const MemoryAreaArray& areas, int except,
                                        std::int64_t address) {
  // Searching from the highest index down returns the byte of the area sent last, which is the one
  // the device keeps.
  for (int index = kAreaCount - 1; index >= 0; --index) {
    const MemoryArea& area = areas[index];
    if (index == except || !area.IsPresent()) continue;
    const std::int64_t offset = address - area.startAddress;
    if (offset >= 0 && offset < static_cast<std::int64_t>(area.data.size())) {
      return area.data[static_cast<std::size_t>(offset)];
    }
  }
  return std::nullopt;
}

std::vector<AreaPadding> PadToPages(MemoryAreaArray& areas) {
  // Padding reads from this snapshot; otherwise bytes inserted into an earlier area would count as
  // image bytes for a later one.
  const MemoryAreaArray asPlaced = areas;
  std::vector<AreaPadding> padding;
  for (int index = 0; index < kAreaCount; ++index) {
    MemoryArea& area = areas[index];
    // An area starting at 0x8010 gets page 0x8000 and 16 padding bytes; an area already on a
    // boundary is left as it is.
    const std::int64_t page = area.startAddress / kPageSize * kPageSize;
    if (!area.IsPresent() || page == area.startAddress) continue;
    AreaPadding entry{index, area.startAddress, area.startAddress - page, 0};
    std::vector<std::uint8_t> fill;
    fill.reserve(static_cast<std::size_t>(entry.bytes));
    for (std::int64_t address = page; address < area.startAddress; ++address) {
      const std::optional<std::uint8_t> image = ImageByteAt(asPlaced, index, address);
      if (image) ++entry.fromOtherAreas;
      fill.push_back(image.value_or(kErased));
    }
    area.data.insert(area.data.begin(), fill.begin(), fill.end());
    area.startAddress = page;
    padding.push_back(entry);
  }
  return padding;
}

}  // namespace

void PlaceAreasOnPages(MemoryAreaArray& areas,
                       const std::array<std::int64_t, kAreaCount>& startLines,
                       DroppedDataList& report) {
  LeaveOutAreasInPageZero(areas, startLines, report);
  report.overlaps = FindAreaOverlaps(areas);
  report.padding = PadToPages(areas);
}
