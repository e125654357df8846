/*
 * Lays out, tick by tick, the writes that download one target's memory areas: FrameB, the default
 * table rows with a rest tick after each, then each built table row followed by every packet of
 * its area and, where the profile asks for it, FrameA. A PlannedWrite holds only its kind, index,
 * page, packet and tick. BytesOf finds the bytes in copies the plan keeps, except for packets,
 * which it reads through pointers to the Generico's packet sets, so that Generico must outlive the
 * plan. The counting and byte-size queries all rescan the list of writes.
 */
#include "prepare/DownloadPlan.h"

#include <algorithm>

namespace {
// One tick finds no row left, the next ends the download.
constexpr std::int64_t kFinishTicks = 2;
}  // namespace

// True when no present area follows an absent one: present, present, absent passes; absent,
// present fails; all absent passes.
bool PresentAreasAreLeading(std::span<const MemoryArea, kAreaCount> areas) {
  bool absentSeen = false;
  for (const MemoryArea& area : areas) {
    if (!area.IsPresent()) {
      absentSeen = true;
    } else if (absentSeen) {
      return false;
    }
  }
  return true;
}

Downloadable CheckDownloadable(std::span<const MemoryArea, kAreaCount> areas) {
  bool present = false;
  for (const MemoryArea& area : areas) present = present || area.IsPresent();
  // Checked first, so an all-absent set is reported as Empty although it also counts as leading.
  if (!present) return Downloadable::Empty;
  return PresentAreasAreLeading(areas) ? Downloadable::Yes : Downloadable::NotLeading;
}

void DownloadPlan::Add(Kind kind, int index, std::int64_t tick, std::int64_t page, int packet) {
  // Index and packet are narrowed to a byte and page to 32 bits; each write's tick becomes
  // lastTick_, so writes must be added in tick order.
  writes_.push_back({kind, static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(packet),
                     static_cast<std::int32_t>(page), tick});
  lastTick_ = tick;
}

std::span<const std::uint8_t> DownloadPlan::BytesOf(const PlannedWrite& write) const {
  switch (write.kind) {
    case Kind::FrameB:
      return frameB_;
    case Kind::DefaultRow:
      return defaultRows_.at(write.index);
    case Kind::Row:
      return rows_.at(write.index);
    case Kind::Packet:
      // Reads through the pointer stored for that area in PlanDownload.
      return packets_.at(write.index)->Packet(write.page, write.packet);
    case Kind::FrameA:
      // Leaving the switch, FrameA and any other kind return frameA_.
      break;
  }
  return frameA_;
}

Phrase DownloadPlan::Describe(const PlannedWrite& write) {
  const std::string index = std::to_string(write.index);
  switch (write.kind) {
    case Kind::FrameB:
      return Phrase::AsItIs("FrameB");
    case Kind::DefaultRow:
      return Phrase("DownloadPlan", "default row %1").Arg(index);
    case Kind::Row:
      return Phrase("DownloadPlan", "row %1").Arg(index);
    case Kind::Packet:
      return Phrase("DownloadPlan", "packet %1 of page %2 of area %3")
          .Arg(std::to_string(write.packet))
          .Arg(std::to_string(write.page))
          .Arg(index);
    case Kind::FrameA:
      break;
  }
  return Phrase::AsItIs("FrameA");
}

std::int64_t DownloadPlan::CountOf(Kind kind) const {
  return std::count_if(writes_.begin(), writes_.end(),
                       [kind](const PlannedWrite& write) { return write.kind == kind; });
}

std::int64_t DownloadPlan::CountOf(Kind kind, int index) const {
  return std::count_if(writes_.begin(), writes_.end(), [kind, index](const PlannedWrite& write) {
    return write.kind == kind && write.index == index;
  });
}

std::int64_t DownloadPlan::ByteCount() const {
  std::int64_t bytes = 0;
  for (const PlannedWrite& write : writes_) {
    // Sums the sizes BytesOf resolves, so packets count at their full packet size, filler and
    // zeros included.
    bytes += static_cast<std::int64_t>(BytesOf(write).size());
  }
  return bytes;
}

// E.g. a last write at tick 40 gives 42 ticks.
std::int64_t DownloadPlan::Ticks() const { return lastTick_ + kFinishTicks; }

// Copies each write of the given kind into a zeroed TableRow, in send order.
std::vector<TableRow> DownloadPlan::RowsSent(Kind kind) const {
  std::vector<TableRow> rows;
  for (const PlannedWrite& write : writes_) {
    if (write.kind != kind) continue;
    const std::span<const std::uint8_t> bytes = BytesOf(write);
    TableRow row{};
    std::copy(bytes.begin(), bytes.end(), row.begin());
    rows.push_back(row);
  }
  return rows;
}

DownloadPlan PlanDownload(const Generico& generico, int target, const ProgrammerProfile& profile) {
  using Kind = PlannedWrite::Kind;
  DownloadPlan plan;
  plan.target_ = target;
  plan.tickMilliseconds_ = profile.downloadIntervalMs;
  plan.leadingAreas_ = PresentAreasAreLeading(generico.MemoryAreas);
  plan.frameB_ = profile.FrameB(target);
  plan.frameA_ = profile.frameA;
  // FrameB always goes out first, at tick 0.
  plan.Add(Kind::FrameB, 0, 0);

  const TargetTable defaults = DefaultTargetTable(target);
  std::int64_t tick = 0;
  for (int row = 0; row < profile.defaultRowsSent; ++row) {
    plan.defaultRows_.push_back(defaults[row]);
    // Default row r goes out at tick 2r + 1, with a rest tick after it; e.g. with two rows, at
    // ticks 1 and 3.
    plan.Add(Kind::DefaultRow, row, ++tick);
    ++tick;  // rest
  }
  ++tick;  // on to the table rows
  // Set here so that Ticks() covers the default rows and the gap even when no table row follows;
  // with two default rows the first table row goes out at tick 6.
  plan.lastTick_ = tick;

  // Row r of the built table describes area r, and the packets of area r
  // follow it: with leading areas, the rows sent are the filled ones.
  const BuiltTargetTable built = BuildTable(target, generico.MemoryAreas);
  for (int row = 0; row < built.rowCount; ++row) {
    plan.rows_.push_back(built.table[row]);
    plan.Add(Kind::Row, row, ++tick);
    const PacketSet& packets = generico.AreaPackets[row];
    plan.packets_[row] = &packets;
    for (std::int64_t page = 0; page < packets.PageCount(); ++page) {
      for (int packet = 0; packet < profile.packetsPerPage; ++packet) {
        // Every packet takes its own tick, so an area of 2 pages at 5 packets per page adds 10
        // ticks after its row.
        plan.Add(Kind::Packet, row, ++tick, page, packet);
      }
    }
    // The device expects FrameA right behind the last packet of some areas.
    if (profile.FrameAFollows(row)) plan.Add(Kind::FrameA, row, tick);
  }
  return plan;
}
