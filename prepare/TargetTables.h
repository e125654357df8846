#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/MemoryAreas.h"
#include "prepare/ProgrammerProfile.h"

inline constexpr int kTableRows = kQz20Programmer.tableRows;
inline constexpr int kRowLength = kQz20Programmer.rowLength;

// One descriptor row as it goes on the wire, column 0 first.
using TableRow = std::array<std::uint8_t, kRowLength>;
using TargetTable = std::array<TableRow, kTableRows>;

struct BuiltTargetTable {
  TargetTable table{};
  int rowCount = 0;  // rows filled: the download sends rows 0 to rowCount - 1
};

// The fixed table of a target: entry number, the row mark, then the fill.
TargetTable DefaultTargetTable(int target);

// The table of a target for the given areas: for each present area its
// address page, page count and sequence page, each low byte first, and a check
// byte. Sequence pages start at the target's base and wrap at 16 bits. Empty
// for a target the programmer does not have.
BuiltTargetTable BuildTable(int target, std::span<const MemoryArea, kAreaCount> areas);

// Sum of the row's bytes modulo 256: columns 0 to 7 in rows 0 to 2, but only
// columns 2 to 7 in rows 3 and 4.
std::uint8_t RowCheckByte(const TableRow& row, int rowIndex);
