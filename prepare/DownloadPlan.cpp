#include "prepare/DownloadPlan.h"

namespace {
constexpr std::int64_t kFinishTicks = 2;
}  // namespace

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
  if (!present) return Downloadable::Empty;
  return PresentAreasAreLeading(areas) ? Downloadable::Yes : Downloadable::NotLeading;
}

DownloadPlan PlanDownload(const Generico& generico, int target, const ProgrammerProfile& profile) {
  DownloadPlan plan;
  plan.target = target;
  plan.tickMilliseconds = profile.downloadIntervalMs;
  const TargetTable defaults = DefaultTargetTable(target);
  plan.defaultRows.assign(defaults.begin(), defaults.begin() + profile.defaultRowsSent);

  const BuiltTargetTable built = BuildTable(target, generico.MemoryAreas);
  plan.leadingAreas = PresentAreasAreLeading(generico.MemoryAreas);
  plan.ticks = 2 * profile.defaultRowsSent + 1 + kFinishTicks;
  for (int row = 0; row < built.rowCount; ++row) {
    plan.rows.push_back(built.table[row]);
    const std::int64_t packets =
        PageCountOf(generico.MemoryAreas[row].byteCount) * profile.packetsPerPage;
    plan.packets += packets;
    plan.ticks += 1 + packets;
    if (profile.FrameAFollows(row)) ++plan.frameAWrites;
  }
  return plan;
}
