#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Data of S2 records that the layout rules leave out of the image, kept so
// that the operator can be told. Every byte of every S2 record that is not in
// an area is counted in exactly one entry.
struct DroppedData {
  enum class Kind {
    LaterRun,             // only the first two runs are stored
    ExtraHighPageRecord,  // only the first nine high-page records are stored
    RunAtAddressZero,     // an area that starts at address 0 counts as absent
    OverwrittenHighPage,  // a later high-page record wrote the same addresses
    ReplacedCarryOver,    // a later high-page record took the start of area 2
    DataOnHeaderLine,     // the first line is the file's header, whatever it holds
    AreaInPageZero,       // its page would start at address 0, which marks an absent area
  };
  Kind kind;
  // Of the first byte left out; for OverwrittenHighPage and ReplacedCarryOver,
  // of the record.
  std::int64_t address;
  std::int64_t bytes;
  std::int64_t line;  // of the first record concerned
};

// Well-formed records of one type other than S2 that the load passes over
// although they hold something: S1 and S3 data, or an S0, S5 to S9 record
// longer than its type needs. An S7 record in a file without S3 records is
// counted too: S7 ends files of S3 records, and in a file of S2 records it may
// be a damaged S2 record.
struct OtherRecords {
  char type = '0';  // '0' to '9'
  std::int64_t records = 0;
  std::int64_t bytes = 0;  // data bytes: what follows the address, checksum aside
  std::int64_t firstLine = 0;
  std::int64_t lastLine = 0;
};

// The run that follows a carry-over is placed right behind it, whatever its own
// address (the device expects area 2 to be one piece from 0x10000). When the
// run's first address is not 0x10000 plus the carry-over's length, its bytes are
// programmed at other addresses than the file gives.
struct RelocatedRun {
  std::int64_t line = 0;               // of the run's first record
  std::int64_t fileAddress = 0;        // of its first byte, as the file gives it
  std::int64_t programmedAddress = 0;  // of its first byte, as it is programmed
  std::int64_t bytes = 0;              // of the run
  std::int64_t carryOverLine = 0;      // of the high-page record whose bytes precede it
};

// Two areas that hold the same addresses, with different bytes at some of
// them: both go to the device, and the area sent later (the higher index)
// leaves its bytes there.
struct AreaOverlap {
  int earlierArea = 0;
  int laterArea = 0;
  std::int64_t first = 0;  // the addresses both areas hold
  std::int64_t last = 0;
  std::int64_t differing = 0;  // addresses where the two areas' bytes differ
  std::int64_t firstDiffering = 0;
};

// An area that begins inside a 256-byte page. The device learns only the page
// of an area's start and puts its first byte at the page's first address, so
// the area is sent from there: the bytes before its own first byte are those
// another area holds at those addresses, else 0xFF, as in an erased page.
struct AreaPadding {
  int area = 0;
  std::int64_t fileStart = 0;  // of the area's first byte, as the file gives it
  std::int64_t bytes = 0;      // sent before it
  std::int64_t fromOtherAreas = 0;
};

// A file whose last data record is not followed by an end record (S7, S8,
// S9) may have been cut short, at a line boundary, by a failed copy.
struct MissingEndRecord {
  std::int64_t lastDataLine = 0;  // 0 when the file holds no data record
};

// What the load tells the operator about data that is not downloaded as the
// file gives it.
struct DroppedDataList {
  static constexpr std::size_t kMaxListed = 200;

  std::vector<DroppedData> listed;
  std::int64_t unlistedEntries = 0;
  std::int64_t unlistedBytes = 0;
  std::vector<OtherRecords> otherRecords;  // one entry per type, in type order
  std::optional<RelocatedRun> relocated;   // not dropped, but moved
  std::vector<AreaOverlap> overlaps;       // sent twice, with different bytes
  std::optional<MissingEndRecord> missingEnd;
  // Told with the areas, but no warning: every byte still lands at its own
  // address, and the fill is what an erased page holds or the image's own bytes.
  std::vector<AreaPadding> padding;

  // Nothing to warn of.
  bool Empty() const {
    return !HasS2Data() && otherRecords.empty() && !relocated && overlaps.empty() && !missingEnd;
  }
  bool HasS2Data() const { return !listed.empty() || unlistedEntries > 0; }
  // Bytes of S2 records left out, over all entries.
  std::int64_t S2Bytes() const {
    std::int64_t bytes = unlistedBytes;
    for (const DroppedData& entry : listed) bytes += entry.bytes;
    return bytes;
  }
  // Bytes sent before areas' own first bytes, over all areas.
  std::int64_t PaddingBytes() const {
    std::int64_t bytes = 0;
    for (const AreaPadding& entry : padding) bytes += entry.bytes;
    return bytes;
  }
  void Add(const DroppedData& entry) {
    if (listed.size() < kMaxListed) {
      listed.push_back(entry);
    } else {
      ++unlistedEntries;
      unlistedBytes += entry.bytes;
    }
  }
  // More bytes for the entry added last (a dropped run that goes on).
  void ExtendLast(std::int64_t bytes) {
    if (unlistedEntries > 0) {
      unlistedBytes += bytes;
    } else if (!listed.empty()) {
      listed.back().bytes += bytes;
    }
  }
};
