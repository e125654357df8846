/*
 * Checks how RecordPlacer sorts data records into memory areas and what it reports as dropped or
 * relocated. Each case lists records by address and length. PlaceAll feeds them in order, with
 * line numbers from 2, and fills each record with the bytes mot::BytesAt gives for its addresses,
 * so an expected area can be written as segments of source addresses and 0xFF filler that Expand
 * turns back into bytes. The table test compares the present areas, the absence of the rest, the
 * dropped kinds and sizes, and the relocation. It also checks a balance: every record byte is
 * either in a present area or counted as dropped, once area 1's filler is subtracted.
 */
#include <gtest/gtest.h>

#include "image/RecordPlacer.h"
#include "tests/support/MotText.h"

namespace {

// A record of `count` bytes at `address`, with the byte values of mot::ByteAt.
struct Rec {
  // A zero or negative count stands for a record without data.
  std::int64_t address;
  std::int64_t count;
};

// An expected stretch of an area: `count` bytes as they lie at `from`, or
// 0xFF filler when from is kFill.
constexpr std::int64_t kFill = -1;
struct Segment {
  // This is a source address, or kFill for a stretch of 0xFF.
  std::int64_t from;
  std::int64_t count;
};

// Gives which of the kAreaCount areas is meant, the start address it must report, and its bytes as
// segments.
struct ExpectedArea {
  int index;
  std::int64_t start;
  std::vector<Segment> segments;
};

// Concatenates the segments in order. For example, {0xFD00,16},{kFill,0x270},{0xFF80,128} gives 16
// + 624 + 128 = 768 bytes, the whole page from 0xFD00 to 0xFFFF.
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
  std::optional<RelocatedRun> relocated;
  std::int64_t highPageFill;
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
  return {std::move(areas), placer.TakeDropped(), placer.Relocated(), placer.HighPageFill()};
}

// Splits [first, end) into records of recordBytes, shortening only the last one: RunOf(0x10, 0x30,
// 24) gives {0x10,24} and {0x28,8}.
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

// A dropped entry is compared by kind and byte count only; address and line are checked in the
// second test.
struct Dropped {
  DroppedData::Kind kind;
  std::int64_t bytes;
  bool operator==(const Dropped&) const = default;
};

// Lets gtest print a mismatched entry as its kind number and size.
void PrintTo(const Dropped& dropped, std::ostream* out) {
  *out << "{kind " << static_cast<int>(dropped.kind) << ", " << dropped.bytes << " bytes}";
}

// The expected relocation: the line of the first moved record, where the file put the run, where
// it is programmed, and how many bytes moved.
struct Relocation {
  std::int64_t line;
  std::int64_t fileAddress;
  std::int64_t programmedAddress;
  std::int64_t bytes;
};

struct PlacementCase {
  const char* name;
  std::vector<Rec> records;
  std::vector<ExpectedArea> present;  // every other area must be absent
  std::vector<Dropped> dropped;
  std::optional<Relocation> relocated = std::nullopt;
};

using Kind = DroppedData::Kind;

// One record at 0xFD00 and eight 16-byte records from 0xFF80 to 0xFFFF, leaving a 0x270-byte hole
// from 0xFD10 to 0xFF7F.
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
       {},
       Relocation{4, 0x20000, 0x10010, 32}},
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
       {{Kind::LaterRun, 32}}},
      {"a high-page record splits two records that would continue each other",
       {{0x8000, 32}, {0xFE00, 16}, {0x8020, 32}},
       {{0, 0x8000, {{0x8000, 32}}}, {1, 0xFE00, {{0xFE00, 16}}}, {2, 0x8020, {{0x8020, 32}}}},
       {}},
      {"eleven high-page records: only the first nine form area 1",
       Concat({{{0x8000, 16}}, RunOf(0xFD00, 0xFDB0, 16)}),
       {{0, 0x8000, {{0x8000, 16}}}, {1, 0xFD00, {{0xFD00, 0x90}}}},
       {{Kind::ExtraHighPageRecord, 16}, {Kind::ExtraHighPageRecord, 16}}},
      {"a tenth high-page record after the first run: only its bytes below 0x10000 are dropped",
       Concat({{{0x8000, 32}}, RunOf(0xFD00, 0xFD90, 16), {{0xFFF0, 32}, {0x10010, 32}}}),
       {{0, 0x8000, {{0x8000, 32}}}, {1, 0xFD00, {{0xFD00, 0x90}}}, {2, 0x10000, {{0x10000, 48}}}},
       {{Kind::ExtraHighPageRecord, 16}}},
      {"a second high-page record past 0xFFFF replaces the first one's carry-over",
       {{0x8000, 32}, {0xFFF0, 32}, {0xFFE0, 48}, {0x10010, 32}},
       {{0, 0x8000, {{0x8000, 32}}}, {1, 0xFFE0, {{0xFFE0, 32}}}, {2, 0x10000, {{0x10000, 48}}}},
       {{Kind::ReplacedCarryOver, 16}, {Kind::OverwrittenHighPage, 16}}},
      {"a hole between the first two high-page records is filled with 0xFF",
       {{0xFD00, 16}, {0xFD20, 16}},
       {{1, 0xFD00, {{0xFD00, 16}, {kFill, 16}, {0xFD20, 16}}}},
       {}},
      {"high-page records out of order span lowest to highest, later ones win",
       {{0xFF00, 16}, {0xFD00, 16}, {0xFF08, 16}},
       {{1, 0xFD00, {{0xFD00, 16}, {kFill, 0x1F0}, {0xFF00, 8}, {0xFF08, 16}}}},
       {{Kind::OverwrittenHighPage, 8}}},
      {"a run from address 0 leaves area 0 absent",
       {{0x0000, 32}, {0x0020, 32}},
       {},
       {{Kind::RunAtAddressZero, 64}}},
      {"a record without data neither continues nor breaks a run",
       {{0x8000, 32}, {0x5000, 0}, {0x8020, 32}, {0x9000, -2}, {0x8040, 32}},
       {{0, 0x8000, {{0x8000, 96}}}},
       {}},
      {"a third run and later runs are dropped, each once",
       {{0x1000, 16}, {0x2000, 16}, {0x3000, 16}, {0x3010, 16}, {0x4000, 16}},
       {{0, 0x1000, {{0x1000, 16}}}, {2, 0x2000, {{0x2000, 16}}}},
       {{Kind::LaterRun, 32}, {Kind::LaterRun, 16}}},
  };
}

TEST(RecordPlacer, PlacesRecordsByRunsAndHighPage) {
  for (const PlacementCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Placed placed = PlaceAll(c.records);
    // Marks the areas a case names, so the loop below can require every other area to be absent.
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
    // Only kind and size are kept, to compare with the case's list in order.
    std::vector<Dropped> dropped;
    for (const DroppedData& entry : placed.dropped.listed) {
      dropped.push_back({entry.kind, entry.bytes});
    }
    EXPECT_EQ(dropped, c.dropped);
    // A relocation must be reported exactly when the case expects one.
    EXPECT_EQ(placed.relocated.has_value(), c.relocated.has_value());
    if (placed.relocated && c.relocated) {
      EXPECT_EQ(placed.relocated->line, c.relocated->line);
      EXPECT_EQ(placed.relocated->fileAddress, c.relocated->fileAddress);
      EXPECT_EQ(placed.relocated->programmedAddress, c.relocated->programmedAddress);
      EXPECT_EQ(placed.relocated->bytes, c.relocated->bytes);
    }

    // Every record byte is in a present area or reported; area 1's fill is not
    // a record byte.
    std::int64_t recordBytes = 0;
    // A negative count adds nothing, so the -2 record in the case without data counts as zero
    // bytes.
    for (const Rec& rec : c.records) recordBytes += std::max<std::int64_t>(rec.count, 0);
    // Starting from minus the fill removes area 1's 0xFF bytes. In the hole case, area 1 holds 48
    // bytes, 16 of them fill, which leaves the 32 record bytes.
    std::int64_t placedBytes = -placed.highPageFill;
    for (const MemoryArea& area : placed.areas) {
      if (area.IsPresent()) placedBytes += static_cast<std::int64_t>(area.data.size());
    }
    EXPECT_EQ(placedBytes + placed.dropped.S2Bytes(), recordBytes);
  }
}

TEST(RecordPlacer, ReportsWhatItDropsWithAddressBytesAndLine) {
  const struct {
    std::vector<Rec> records;  // from line 2
    std::vector<DroppedData> entries;
  } cases[] = {
      {Concat(
           {{{0x1000, 16}, {0x2000, 16}, {0x3000, 16}, {0x3010, 16}}, RunOf(0xFD00, 0xFDB0, 16)}),
       {{Kind::LaterRun, 0x3000, 32, 4},
        {Kind::ExtraHighPageRecord, 0xFD90, 16, 15},
        {Kind::ExtraHighPageRecord, 0xFDA0, 16, 16}}},
      {{{0x8000, 32}, {0xFFF0, 32}, {0xFFE0, 48}},
       {{Kind::ReplacedCarryOver, 0xFFF0, 16, 3}, {Kind::OverwrittenHighPage, 0xFFF0, 16, 3}}},
  };
  for (const auto& c : cases) {
    const Placed placed = PlaceAll(c.records);
    ASSERT_EQ(placed.dropped.listed.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      const DroppedData& entry = placed.dropped.listed[i];
      EXPECT_EQ(entry.kind, c.entries[i].kind);
      EXPECT_EQ(entry.address, c.entries[i].address);
      EXPECT_EQ(entry.bytes, c.entries[i].bytes);
      EXPECT_EQ(entry.line, c.entries[i].line);
    }
  }
}

// Only the holes count as fill: 0x270 between 0xFD10 and 0xFF80, 16 between 0xFD10 and 0xFD20, and
// none without a high page.
TEST(RecordPlacer, CountsTheFillOfTheHighPageHoles) {
  EXPECT_EQ(PlaceAll(kHighPage).highPageFill, 0x270);
  EXPECT_EQ(PlaceAll({{0xFD00, 16}, {0xFD20, 16}}).highPageFill, 16);
  EXPECT_EQ(PlaceAll({{0x8000, 16}}).highPageFill, 0);
}

}  // namespace
