/*
 * Fills a Generico's prepared state from its areas and the QZ20 profile: packet sets per area,
 * built and default tables per target, and the two control frames; an out-of-range index changes
 * nothing.
 */
#include "prepare/Generico.h"

void Generico::BuildAreaPackets(int area) {
  if (area < 0 || area >= kAreaCount) return;
  const MemoryArea& memoryArea = MemoryAreas[area];
  const auto byteCount = static_cast<std::size_t>(memoryArea.byteCount);
  // An area with zero bytes, or with more bytes claimed than its data holds, keeps its previous
  // packet set.
  if (byteCount == 0 || byteCount > memoryArea.data.size()) return;
  AreaPackets[area] = PacketizeArea({memoryArea.data.data(), byteCount});
}

void Generico::BuildTargetTable(int target) {
  // All tables and counts are reset first, so afterwards only `target` holds a built table, and an
  // out-of-range target leaves every one empty.
  TargetTables = {};
  TargetRowCounts = {};
  if (target < 0 || target >= kQz20Programmer.targetCount) return;
  const BuiltTargetTable built = BuildTable(target, MemoryAreas);
  TargetTables[target] = built.table;
  TargetRowCounts[target] = built.rowCount;
}

void Generico::InitDefaultTargetTable(int target) {
  if (target < 0 || target >= kQz20Programmer.targetCount) return;
  DefaultTargetTables[target] = DefaultTargetTable(target);
}

void Generico::InitFrameA() { FrameA = kQz20Programmer.frameA; }

const ControlFrame<4>& Generico::SetFrameB(std::uint8_t code) {
  FrameB[0] = kQz20Programmer.frameBMark;
  FrameB[1] = kQz20Programmer.frameBVersion;
  FrameB[2] = code;
  return FrameB;
}
