/*
 * Builds the descriptor rows a target receives: the fixed default table, and a table computed from
 * the present areas, each row closed by a check byte. BuildTable walks the areas in order, so each
 * row's sequence page continues from the pages of the present area before it.
 */
#include "prepare/TargetTables.h"

#include <numeric>

namespace {

constexpr const ProgrammerProfile& kDevice = kQz20Programmer;

void PutWord(TableRow& row, int column, std::uint16_t value) {
  row[column] = static_cast<std::uint8_t>(value & 0xFF);
  row[column + 1] = static_cast<std::uint8_t>(value >> 8);
}
}  // namespace

TargetTable DefaultTargetTable(int target) {
  TargetTable table{};
  for (int area = 0; area < kTableRows; ++area) {
    TableRow& row = table[area];
    row.fill(kDevice.defaultRowFill);
    row[0] = kDevice.EntryNumber(target, area);
    row[1] = kDevice.rowMark;
  }
  return table;
}

std::uint8_t RowCheckByte(const TableRow& row, int rowIndex) {
  // Rows 3 and 4 leave the entry number and mark out of the sum; column 8, the check byte itself,
  // is never summed.
  const int firstColumn = rowIndex >= 3 ? 2 : 0;
  const unsigned sum = std::accumulate(row.begin() + firstColumn, row.begin() + 8, 0u);
  return static_cast<std::uint8_t>(sum & 0xFF);
}

BuiltTargetTable BuildTable(int target, std::span<const MemoryArea, kAreaCount> areas) {
  BuiltTargetTable built;
  if (target < 0 || target >= kDevice.targetCount) return built;

  std::uint16_t sequencePage = 0;
  for (int area = 0; area < kTableRows; ++area) {
    const MemoryArea& memoryArea = areas[area];
    if (!memoryArea.IsPresent()) continue;
    // Only the fields on the wire are 16 bits wide: they keep their low bits.
    const auto addressPage = static_cast<std::uint16_t>(memoryArea.startAddress >> 8);
    const auto pageCount = static_cast<std::uint16_t>(PageCountOf(memoryArea.byteCount));
    // For target 2, area 0 gets 2 x 258 = 516; if it has 3 pages, the next present area gets 516 +
    // 3 + 1 = 520.
    sequencePage =
        area == 0 ? kDevice.SequenceBase(target) : static_cast<std::uint16_t>(sequencePage + 1);

    TableRow& row = built.table[area];
    row[0] = kDevice.EntryNumber(target, area);
    row[1] = kDevice.rowMark;
    PutWord(row, 2, addressPage);
    PutWord(row, 4, pageCount);
    PutWord(row, 6, sequencePage);
    row[8] = RowCheckByte(row, area);

    sequencePage = static_cast<std::uint16_t>(sequencePage + pageCount);
    ++built.rowCount;
  }
  return built;
}
