#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/DroppedData.h"
#include "image/MemoryAreas.h"
#include "image/SRecordLine.h"

// Places data records, in file order, into the memory areas:
//   area 0  the first run of consecutive records outside the high page
//   area 1  the high page 0xFD00-0xFFFF, from its first nine records, 0xFF in the holes
//   area 2  the second run, behind the carry-over when a high-page record reached
//           past 0xFFFF right after the first run (the run then follows the
//           carry-over directly, whatever its own address)
// A run is a sequence of records each starting right after the last address of
// the one before; a high-page record always ends the run in progress.
class RecordPlacer {
 public:
  static constexpr std::int64_t kHighPageFirst = 0xFD00;
  static constexpr std::int64_t kHighPageLast = 0xFFFF;
  static constexpr std::size_t kMaxHighPageBlocks = 9;

  void Place(const DataRecord& record, std::int64_t line);

  // Assembles area 1 and hands over the areas (start address and data; the
  // byte counts are left to the caller); then what was left out, the run that
  // is programmed elsewhere than the file gives, and the 0xFF bytes that fill
  // the holes of area 1.
  MemoryAreaArray TakeAreas();
  DroppedDataList TakeDropped() { return std::move(dropped_); }
  std::optional<RelocatedRun> Relocated() const { return relocated_; }
  std::int64_t HighPageFill() const { return highPageFill_; }
  // The line of the record each run area begins with; 0 for the others.
  const std::array<std::int64_t, kAreaCount>& StartLines() const { return runStartLine_; }

 private:
  struct HighPageBlock {
    std::int64_t first;
    std::int64_t last;
    std::int64_t line;
    std::vector<std::uint8_t> bytes;
  };

  void PlaceHighPageRecord(const DataRecord& record, std::int64_t line);
  void PlaceRunRecord(const DataRecord& record, std::int64_t line);
  void BeginRun(const DataRecord& record, std::int64_t line);
  void AssembleHighPage();
  void ReportRunsAtAddressZero();

  MemoryAreaArray areas_;
  DroppedDataList dropped_;
  std::int64_t runIndex_ = 0;
  bool newRun_ = true;
  std::int64_t carryOverLength_ = 0;
  std::int64_t carryOverLine_ = 0;
  std::int64_t carryOverRecordAddress_ = 0;
  std::optional<RelocatedRun> relocated_;
  std::int64_t highPageFill_ = 0;
  std::int64_t previousLastAddress_ = 0;
  std::array<std::int64_t, kAreaCount> runStartLine_{};
  std::vector<HighPageBlock> highPageBlocks_;
  bool highPageSeen_ = false;
};
