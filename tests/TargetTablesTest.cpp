/*
 * Checks how Generico turns its memory areas into per-target tables of nine-column rows through
 * BuildTargetTable and RowCheckByte, and how InitDefaultTargetTable fills the default tables. Each
 * test sets areas by index with SetArea, builds one target, then reads TargetTables and
 * TargetRowCounts. FilledRows compares only the filled rows, and AllZero checks the untouched
 * rest. The expected rows trace the worked numbers: entry number, start address bytes, page count,
 * sequence page and check byte.
 */
#include <gtest/gtest.h>

#include "prepare/Generico.h"

namespace {

using Rows = std::vector<TableRow>;

// Sizes data to count bytes of 0x5A as well as setting address and length, so an area counts as
// present even when count is 0.
void SetArea(Generico& generico, int index, std::int64_t start, std::int64_t count) {
  MemoryArea& area = generico.MemoryAreas[index];
  area.startAddress = start;
  area.byteCount = count;
  area.data.assign(static_cast<std::size_t>(count), 0x5A);
}

// Copies only the first TargetRowCounts[target] rows, so expectations leave out the zero rows
// after them.
Rows FilledRows(const Generico& generico, int target) {
  const TargetTable& table = generico.TargetTables[target];
  return Rows(table.begin(), table.begin() + generico.TargetRowCounts[target]);
}

bool AllZero(const TargetTable& table) {
  for (const TableRow& row : table) {
    for (const std::uint8_t byte : row) {
      if (byte != 0) return false;
    }
  }
  return true;
}

Generico WorkedExampleImage() {
  Generico generico;
  // Worked numbers: 1000 bytes round up to 4 pages, 512 to 2 and 1 to 1. The start's middle and
  // high bytes go to columns 2 and 3, so 0x18000 gives 0x80, 0x01.
  SetArea(generico, 0, 0x4000, 1000);
  SetArea(generico, 1, 0x10000, 512);
  SetArea(generico, 2, 0x18000, 1);
  return generico;
}

TEST(TargetTables, BuildsTheWorkedExampleForTargetsZeroAndThree) {
  Generico generico = WorkedExampleImage();
  generico.BuildTargetTable(0);
  EXPECT_EQ(generico.TargetRowCounts[0], 3);
  // Target 0's sequence starts at 0, and each later row is the previous one plus its pages plus
  // one: 0+4+1=5, then 5+2+1=8. The check byte sums columns 0 to 7 modulo 256, e.g.
  // 0x01+0x06+0x40+0x04=0x4B.
  EXPECT_EQ(FilledRows(generico, 0),
            (Rows{{0x01, 0x06, 0x40, 0x00, 0x04, 0x00, 0x00, 0x00, 0x4B},
                  {0x02, 0x06, 0x00, 0x01, 0x02, 0x00, 0x05, 0x00, 0x10},
                  {0x03, 0x06, 0x80, 0x01, 0x01, 0x00, 0x08, 0x00, 0x93}}));

  generico.BuildTargetTable(3);
  // Target 3 numbers its entries from 0x10 and starts its sequence at 0x0306, giving
  // 0x0306+4+1=0x030B and 0x030B+2+1=0x030E, low byte first in columns 6 and 7.
  EXPECT_EQ(FilledRows(generico, 3),
            (Rows{{0x10, 0x06, 0x40, 0x00, 0x04, 0x00, 0x06, 0x03, 0x63},
                  {0x11, 0x06, 0x00, 0x01, 0x02, 0x00, 0x0B, 0x03, 0x28},
                  {0x12, 0x06, 0x80, 0x01, 0x01, 0x00, 0x0E, 0x03, 0xAB}}));
  // Building one target leaves every other table all zero, with a row count of 0.
  for (int target = 0; target < 8; ++target) {
    if (target == 3) continue;
    EXPECT_TRUE(AllZero(generico.TargetTables[target])) << target;
    EXPECT_EQ(generico.TargetRowCounts[target], 0) << target;
  }
  // Only three areas are set, so rows 3 and 4 stay zero.
  EXPECT_TRUE(AllZero({generico.TargetTables[3][3], generico.TargetTables[3][4]}));
}

TEST(TargetTables, PageCountRoundsUpToWholePages) {
  const struct {
    std::int64_t byteCount;
    std::uint8_t low, high;
  } cases[] = {{1, 1, 0}, {256, 1, 0}, {257, 2, 0}, {512, 2, 0}, {65536, 0, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    Generico generico;
    SetArea(generico, 0, 0x8000, c.byteCount);
    generico.BuildTargetTable(0);
    // Page count is the byte count divided by 256, rounded up, stored low byte in column 4 and
    // high byte in column 5: 257 gives 2, 65536 gives 256 = 0x0100, and 0 gives 0.
    EXPECT_EQ(generico.TargetTables[0][0][4], c.low) << c.byteCount;
    EXPECT_EQ(generico.TargetTables[0][0][5], c.high) << c.byteCount;
  }
}

TEST(TargetTables, SequencePagesFollowTargetAndPageCounts) {
  Generico generico;
  SetArea(generico, 0, 0x8000, 1);
  // A lone one-page area under target 7 sits at sequence page 0x070E.
  generico.BuildTargetTable(7);
  EXPECT_EQ(generico.TargetTables[7][0][6], 0x0E);
  EXPECT_EQ(generico.TargetTables[7][0][7], 0x07);

  // A present area with no bytes: page count 0, and the next row one above it.
  SetArea(generico, 1, 0xFD00, 0);
  SetArea(generico, 2, 0x10000, 256);
  // Area 1 adds no pages, so row 2 follows at 2+0+1=3.
  generico.BuildTargetTable(0);
  EXPECT_EQ(generico.TargetRowCounts[0], 3);
  EXPECT_EQ(generico.TargetTables[0][1][4], 0);
  EXPECT_EQ(generico.TargetTables[0][1][6], 2);  // row 0 at 0 with one page, then +1
  EXPECT_EQ(generico.TargetTables[0][2][6], 3);

  // Without area 0 the first filled row gets sequence page 1.
  Generico gap;
  SetArea(gap, 1, 0xFD00, 768);
  gap.BuildTargetTable(5);
  // Rows keep their area's index: area 1 fills row 1 even when row 0 is empty, and target 5 does
  // not appear in column 7.
  EXPECT_EQ(gap.TargetTables[5][1][6], 1);
  EXPECT_EQ(gap.TargetTables[5][1][7], 0);
}

TEST(TargetTables, SequencePageWrapsAtSixteenBits) {
  Generico generico;
  SetArea(generico, 0, 0x10000, 0xFF0000);  // 65280 pages
  // Area 1 follows at target 7's base plus area 0's pages plus one.
  SetArea(generico, 1, 0xFD00, 256);
  generico.BuildTargetTable(7);
  // 1806 + 65280 + 1 = 67087 = 0x1060F, kept as 0x060F.
  EXPECT_EQ(generico.TargetTables[7][1][6], 0x0F);
  EXPECT_EQ(generico.TargetTables[7][1][7], 0x06);
}

TEST(TargetTables, RowsThreeAndFourLeaveColumnsZeroAndOneOutOfTheCheckByte) {
  const TableRow row = {0x0E, 0x06, 0x00, 0x03, 0x02, 0x00, 0x03, 0x00, 0x00};
  // For rows 3 and 4 the check byte sums only columns 2 to 7: 0x03+0x02+0x03=0x08. Rows 0 to 2
  // also add 0x0E+0x06, giving 0x1C.
  EXPECT_EQ(RowCheckByte(row, 3), 0x08);
  EXPECT_EQ(RowCheckByte(row, 4), 0x08);
  for (const int rowIndex : {0, 1, 2}) EXPECT_EQ(RowCheckByte(row, rowIndex), 0x1C);

  Generico generico;
  // Five areas of 300 bytes, 0x1000 apart, fill all five rows of target 2; row 3 carries entry
  // number 14.
  for (int area = 0; area < 5; ++area) SetArea(generico, area, 0x030000 + area * 0x1000, 300);
  generico.BuildTargetTable(2);
  EXPECT_EQ(generico.TargetRowCounts[2], 5);
  const TableRow& row3 = generico.TargetTables[2][3];
  EXPECT_EQ(row3[0], 14);
  EXPECT_EQ(row3[8], RowCheckByte(row3, 3));
  EXPECT_EQ(row3[8],
            static_cast<std::uint8_t>(row3[2] + row3[3] + row3[4] + row3[5] + row3[6] + row3[7]));
}

TEST(TargetTables, ABuildClearsEveryOtherTable) {
  Generico generico = WorkedExampleImage();
  generico.BuildTargetTable(5);
  // A copy is kept here because the next build clears table 5.
  const TargetTable first = generico.TargetTables[5];
  generico.BuildTargetTable(2);
  EXPECT_TRUE(AllZero(generico.TargetTables[5]));
  EXPECT_EQ(generico.TargetRowCounts[5], 0);
  generico.BuildTargetTable(5);
  // Rebuilding gives the same table, so nothing from the earlier builds carries over.
  EXPECT_EQ(generico.TargetTables[5], first);

  // Target 8 is outside 0 to 7: the build clears all eight tables and fills none.
  generico.BuildTargetTable(8);
  for (int target = 0; target < 8; ++target) {
    EXPECT_TRUE(AllZero(generico.TargetTables[target]));
    EXPECT_EQ(generico.TargetRowCounts[target], 0);
  }

  Generico empty;
  // With no areas, a build fills no rows.
  empty.BuildTargetTable(0);
  EXPECT_TRUE(AllZero(empty.TargetTables[0]));
  EXPECT_EQ(empty.TargetRowCounts[0], 0);
}

TEST(TargetTables, DefaultTablesHoldEntryNumbersSixAndFF) {
  Generico generico;
  for (int target = 0; target < 8; ++target) generico.InitDefaultTargetTable(target);
  // Default rows keep the entry number and 0x06 in columns 0 and 1, and 0xFF everywhere else.
  EXPECT_EQ(generico.DefaultTargetTables[0][0],
            (TableRow{0x01, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  for (int area = 0; area < 5; ++area) {
    // Entry numbers step by 5 per target: target 0 starts from 1 and target 7 from 36.
    EXPECT_EQ(generico.DefaultTargetTables[7][area][0], 36 + area);
    EXPECT_EQ(generico.DefaultTargetTables[0][area][0], 1 + area);
  }
}

}  // namespace
