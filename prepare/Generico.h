#pragma once

#include <array>
#include <cstdint>

#include "image/MemoryAreas.h"
#include "prepare/AreaPackets.h"
#include "prepare/ProgrammerProfile.h"
#include "prepare/TargetTables.h"

template <std::size_t Length>
using ControlFrame = std::array<std::uint8_t, Length>;

// The image and everything prepared from it for the device. One instance lives
// for the whole run; a successful load replaces the areas, tables and packet
// sets whole.
class Generico {
 public:
  // Cuts area `area` (0 to 4, at least one byte) into its packets.
  void BuildAreaPackets(int area);
  // Clears all eight tables and counts, then builds the table of `target`.
  void BuildTargetTable(int target);
  void InitDefaultTargetTable(int target);
  void InitFrameA();
  // Records the target code in FrameB ('B', 0x01, code, 0x00) and returns the
  // frame, which goes out whole in one write.
  const ControlFrame<4>& SetFrameB(std::uint8_t code);

  std::array<MemoryArea, kAreaCount> MemoryAreas;
  std::array<PacketSet, kAreaCount> AreaPackets;
  std::array<TargetTable, kQz20Programmer.targetCount> TargetTables{};
  std::array<TargetTable, kQz20Programmer.targetCount> DefaultTargetTables{};
  std::array<int, kQz20Programmer.targetCount> TargetRowCounts{};
  ControlFrame<6> FrameA{};
  ControlFrame<4> FrameB{};
};
