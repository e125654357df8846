#include <gtest/gtest.h>

#include "image/RecordPlacer.h"
#include "tests/support/MotText.h"

namespace {

// A record of `count` bytes at `address`, with the byte values of mot::ByteAt.
struct Rec {
  std::int64_t address;
  std::int64_t count;
};

// An expected stretch of an area: `count` bytes as they lie at `from`, or
// 0xFF filler when from is kFill.
constexpr std::int64_t kFill = -1;
struct Segment {
  std::int64_t from;
  std::int64_t count;
};

struct ExpectedArea {
  int index;
  std::int64_t start;
  std::vector<Segment> segments;
};

std::vector<std::uint8_t> Expand(const std::vector<Segment>& segments) {
  std::vector<std::uint8_t> bytes;
  for (const Segment& segment : segments) {
    const auto part = segment.from == kFill ? std::vector<std::uint8_t>(segment.count, 0xFF)
                                            : mot::BytesAt(segment.from, segment.count);
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  return bytes;
}

struct Placed {
  MemoryAreaArray areas;
  DroppedDataList dropped;
};

Placed PlaceAll(const std::vector<Rec>& records) {
  RecordPlacer placer;
  std::int64_t line = 2;
  for (const Rec& rec : records) {
    DataRecord record;
    record.address = rec.address;
    record.length = rec.count;
    record.lastAddress = rec.address + rec.count - 1;
    record.bytes = mot::BytesAt(rec.address, rec.count);
    placer.Place(record, line++);
  }
  MemoryAreaArray areas = placer.TakeAreas();
  return {std::move(areas), placer.TakeDropped()};
}

std::vector<Rec> RunOf(std::int64_t first, std::int64_t end, std::int64_t recordBytes) {
  std::vector<Rec> records;
  for (std::int64_t address = first; address < end; address += recordBytes) {
    records.push_back({address, std::min(recordBytes, end - address)});
  }
  return records;
}

std::vector<Rec> Concat(std::initializer_list<std::vector<Rec>> parts) {
  std::vector<Rec> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct PlacementCase {
  const char* name;
  std::vector<Rec> records;
  std::vector<ExpectedArea> present;  // every other area must be absent
  std::vector<DroppedData::Kind> dropped;
};

const std::vector<Rec> kHighPage = Concat({{{0xFD00, 16}}, RunOf(0xFF80, 0x10000, 16)});

std::vector<PlacementCase> Cases() {
  return {
      {"worked example: run, high page with a hole, run from 0x10000",
       Concat({RunOf(0x8000, 0xFD00, 32), kHighPage, RunOf(0x10000, 0x10200, 32)}),
       {{0, 0x8000, {{0x8000, 0x7D00}}},
        {1, 0xFD00, {{0xFD00, 16}, {kFill, 0x270}, {0xFF80, 128}}},
        {2, 0x10000, {{0x10000, 0x200}}}},
       {}},
      {"carry-over: the last high-page record reaches past 0xFFFF",
       Concat({RunOf(0x8000, 0x9000, 32),
               {{0xFD00, 16}},
               RunOf(0xFF80, 0xFFF0, 16),
               {{0xFFF0, 32}},
               RunOf(0x10010, 0x10100, 32)}),
       {{0, 0x8000, {{0x8000, 0x1000}}},
        {1, 0xFD00, {{0xFD00, 16}, {kFill, 0x270}, {0xFF80, 128}}},
        {2, 0x10000, {{0x10000, 0x100}}}},
       {}},
      {"after a carry-over the run follows it directly, whatever its address",
       {{0x8000, 32}, {0xFFF0, 32}, {0x20000, 16}, {0x20010, 16}},
       {{0, 0x8000, {{0x8000, 32}}},
        {1, 0xFFF0, {{0xFFF0, 16}}},
        {2, 0x10000, {{0x10000, 16}, {0x20000, 32}}}},
       {}},
      {"a high page before any run keeps its bytes above 0xFFFF; the next run is area 0",
       {{0xFFF0, 32}, {0x8000, 32}, {0x8020, 32}},
       {{0, 0x8000, {{0x8000, 64}}}, {1, 0xFFF0, {{0xFFF0, 32}}}},
       {}},
      {"a record from 0xFCF0 into the high page belongs to the run in progress",
       {{0xFCD0, 32}, {0xFCF0, 32}},
       {{0, 0xFCD0, {{0xFCD0, 64}}}},
       {}},
      {"two runs before the high page fill areas 0 and 2; nothing after it is stored",
       {{0x8000, 32}, {0x8020, 32}, {0x9000, 32}, {0xFF00, 16}, {0x10000, 32}},
       {{0, 0x8000, {{0x8000, 64}}}, {1, 0xFF00, {{0xFF00, 16}}}, {2, 0x9000, {{0x9000, 32}}}},
       {DroppedData::Kind::LaterRun}},
      {"a high-page record splits two records that would continue each other",
       {{0x8000, 32}, {0xFE00, 16}, {0x8020, 32}},
       {{0, 0x8000, {{0x8000, 32}}}, {1, 0xFE00, {{0xFE00, 16}}}, {2, 0x8020, {{0x8020, 32}}}},
       {}},
      {"eleven high-page records: only the first nine form area 1",
       Concat({{{0x8000, 16}}, RunOf(0xFD00, 0xFDB0, 16)}),
       {{0, 0x8000, {{0x8000, 16}}}, {1, 0xFD00, {{0xFD00, 0x90}}}},
       {DroppedData::Kind::ExtraHighPageRecord, DroppedData::Kind::ExtraHighPageRecord}},
      {"a hole between the first two high-page records is filled with 0xFF",
       {{0xFD00, 16}, {0xFD20, 16}},
       {{1, 0xFD00, {{0xFD00, 16}, {kFill, 16}, {0xFD20, 16}}}},
       {}},
      {"high-page records out of order span lowest to highest, later ones win",
       {{0xFF00, 16}, {0xFD00, 16}, {0xFF08, 16}},
       {{1, 0xFD00, {{0xFD00, 16}, {kFill, 0x1F0}, {0xFF00, 8}, {0xFF08, 16}}}},
       {}},
      {"a run from address 0 leaves area 0 absent",
       {{0x0000, 32}, {0x0020, 32}},
       {},
       {DroppedData::Kind::RunAtAddressZero}},
      {"a record without data neither continues nor breaks a run",
       {{0x8000, 32}, {0x5000, 0}, {0x8020, 32}, {0x9000, -2}, {0x8040, 32}},
       {{0, 0x8000, {{0x8000, 96}}}},
       {}},
      {"a third run and later runs are dropped, each once",
       {{0x1000, 16}, {0x2000, 16}, {0x3000, 16}, {0x3010, 16}, {0x4000, 16}},
       {{0, 0x1000, {{0x1000, 16}}}, {2, 0x2000, {{0x2000, 16}}}},
       {DroppedData::Kind::LaterRun, DroppedData::Kind::LaterRun}},
  };
}

TEST(RecordPlacer, PlacesRecordsByRunsAndHighPage) {
  for (const PlacementCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Placed placed = PlaceAll(c.records);
    std::array<bool, kAreaCount> expectedPresent{};
    for (const ExpectedArea& expected : c.present) {
      expectedPresent[expected.index] = true;
      const MemoryArea& area = placed.areas[expected.index];
      EXPECT_EQ(area.startAddress, expected.start) << "area " << expected.index;
      EXPECT_EQ(area.data, Expand(expected.segments)) << "area " << expected.index;
    }
    for (int index = 0; index < kAreaCount; ++index) {
      if (!expectedPresent[index]) {
        EXPECT_FALSE(placed.areas[index].IsPresent()) << "area " << index;
      }
    }
    std::vector<DroppedData::Kind> dropped;
    for (const DroppedData& entry : placed.dropped.listed) dropped.push_back(entry.kind);
    EXPECT_EQ(dropped, c.dropped);
  }
}

TEST(RecordPlacer, ReportsWhatItDropsWithAddressBytesAndLine) {
  const Placed placed = PlaceAll(Concat(
      {{{0x1000, 16}, {0x2000, 16}, {0x3000, 16}, {0x3010, 16}}, RunOf(0xFD00, 0xFDB0, 16)}));
  ASSERT_EQ(placed.dropped.listed.size(), 3u);
  const DroppedData& run = placed.dropped.listed[0];
  EXPECT_EQ(run.kind, DroppedData::Kind::LaterRun);
  EXPECT_EQ(run.address, 0x3000);
  EXPECT_EQ(run.bytes, 32);
  EXPECT_EQ(run.line, 4);
  const DroppedData& tenth = placed.dropped.listed[1];
  EXPECT_EQ(tenth.kind, DroppedData::Kind::ExtraHighPageRecord);
  EXPECT_EQ(tenth.address, 0xFD90);
  EXPECT_EQ(tenth.bytes, 16);
  EXPECT_EQ(tenth.line, 15);
}

}  // namespace
