/*
 * Assigns each data record to an area by tracking runs. runIndex_ counts runs: run 0 fills area 0,
 * run 1 fills area 2, and later runs are dropped. newRun_ marks that the next record outside the
 * high page starts a run, and previousLastAddress_ decides whether a record continues the current
 * one. High-page records are buffered as blocks and only merged into area 1 by TakeAreas.
 * TakeAreas also reports runs that started at address 0 and sizes the relocated run, so it belongs
 * after the last Place, and TakeDropped after TakeAreas, or those entries are missing.
 */
#include "image/RecordPlacer.h"

#include <algorithm>

namespace {

constexpr std::int64_t kCarryOverStart = 0x10000;

void Append(std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& bytes) {
  data.insert(data.end(), bytes.begin(), bytes.end());
}

}  // namespace

void RecordPlacer::Place(const DataRecord& record, std::int64_t line) {
  // A record without data neither continues nor breaks a run.
  if (record.length <= 0) return;
  if (record.address >= kHighPageFirst && record.address <= kHighPageLast) {
    PlaceHighPageRecord(record, line);
  } else {
    PlaceRunRecord(record, line);
  }
}

void RecordPlacer::PlaceHighPageRecord(const DataRecord& record, std::int64_t line) {
  // A high-page record ends the run in progress, and the counter advances only once however many
  // high-page records follow. Before any run has begun, newRun_ is already set, so runIndex_ stays
  // 0.
  if (!newRun_) {
    ++runIndex_;
    newRun_ = true;
  }

  std::int64_t lastAddress = record.lastAddress;
  std::vector<std::uint8_t> bytes = record.bytes;
  // Right after the first run, the bytes above 0xFFFF open area 2; in any other
  // position the record stays whole in its block.
  if (lastAddress > kHighPageLast && runIndex_ == 1) {
    // Only one carry-over is kept; the bytes of an earlier one are reported as replaced.
    if (carryOverLength_ > 0) {
      dropped_.Add({DroppedData::Kind::ReplacedCarryOver, carryOverRecordAddress_, carryOverLength_,
                    carryOverLine_});
    }
    // A record at 0xFFF0 with 32 bytes gives cut 16. Its first 16 bytes stay in the high page, and
    // the other 16 open area 2 at 0x10000, with carryOverLength_ = 0x1000F - 0xFFFF = 16.
    const auto cut = static_cast<std::size_t>(kCarryOverStart - record.address);
    MemoryArea& area2 = areas_[2];
    area2.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.end());
    area2.startAddress = kCarryOverStart;
    runStartLine_[2] = line;
    carryOverLength_ = lastAddress - kHighPageLast;
    carryOverLine_ = line;
    carryOverRecordAddress_ = record.address;
    bytes.resize(cut);
    lastAddress = kHighPageLast;
  }

  highPageSeen_ = true;
  if (highPageBlocks_.size() < kMaxHighPageBlocks) {
    // Gives area 1 a start address as soon as the first block is kept; AssembleHighPage later
    // replaces it with the lowest block address.
    if (highPageBlocks_.empty()) areas_[1].startAddress = record.address;
    highPageBlocks_.push_back({record.address, lastAddress, line, std::move(bytes)});
  } else {
    // Only what stays below 0x10000 is dropped: a carry-over went to area 2.
    dropped_.Add({DroppedData::Kind::ExtraHighPageRecord, record.address,
                  static_cast<std::int64_t>(bytes.size()), line});
  }
  // Uses the clipped last address, so a run record right after it must start at 0x10000 to count
  // as continuing.
  previousLastAddress_ = lastAddress;
}

void RecordPlacer::PlaceRunRecord(const DataRecord& record, std::int64_t line) {
  if (newRun_) {
    newRun_ = false;
    BeginRun(record, line);
  } else if (record.address == previousLastAddress_ + 1) {
    if (runIndex_ == 0) {
      Append(areas_[0].data, record.bytes);
    } else if (runIndex_ == 1) {
      Append(areas_[2].data, record.bytes);
    } else {
      // Third and later runs are already being dropped, so each continuing record only enlarges
      // the last dropped entry instead of adding another.
      dropped_.ExtendLast(record.length);
    }
  } else {
    ++runIndex_;
    BeginRun(record, line);
  }
  previousLastAddress_ = record.lastAddress;
}

void RecordPlacer::BeginRun(const DataRecord& record, std::int64_t line) {
  if (runIndex_ == 0) {
    areas_[0].data = record.bytes;
    areas_[0].startAddress = record.address;
    runStartLine_[0] = line;
  } else if (runIndex_ == 1) {
    MemoryArea& area2 = areas_[2];
    if (carryOverLength_ > 0) {
      // The run follows the carry-over directly, whatever its own address.
      area2.data.resize(static_cast<std::size_t>(carryOverLength_));
      Append(area2.data, record.bytes);
      // A 16-byte carry-over places the second run from 0x10010, whatever address its first record
      // names.
      const std::int64_t programmedAt = kCarryOverStart + carryOverLength_;
      if (record.address != programmedAt) {
        // The byte count is left at 0 here; TakeAreas fills it in once every appended record is in
        // area 2.
        relocated_ = RelocatedRun{line, record.address, programmedAt, 0, carryOverLine_};
      }
    } else {
      area2.data = record.bytes;
      area2.startAddress = record.address;
      runStartLine_[2] = line;
    }
  } else {
    dropped_.Add({DroppedData::Kind::LaterRun, record.address, record.length, line});
  }
}

// writer holds, for each byte, the block that wrote it last. When a later block writes the same
// byte, the earlier block is charged one overwritten byte, and each block with charges is reported
// once with its total.
void RecordPlacer::AssembleHighPage() {
  // The blocks span the lowest first address to the highest last address;
  // later blocks win where they overlap, 0xFF fills what no block wrote.
  std::int64_t first = highPageBlocks_.front().first;
  std::int64_t last = highPageBlocks_.front().last;
  for (const HighPageBlock& block : highPageBlocks_) {
    first = std::min(first, block.first);
    last = std::max(last, block.last);
  }
  MemoryArea& area1 = areas_[1];
  area1.startAddress = first;
  const auto size = static_cast<std::size_t>(last - first + 1);
  area1.data.assign(size, 0xFF);
  constexpr int kNoBlock = -1;
  std::vector<int> writer(size, kNoBlock);
  std::vector<std::int64_t> overwritten(highPageBlocks_.size(), 0);
  for (std::size_t index = 0; index < highPageBlocks_.size(); ++index) {
    const HighPageBlock& block = highPageBlocks_[index];
    const auto offset = static_cast<std::size_t>(block.first - first);
    std::copy(block.bytes.begin(), block.bytes.end(),
              area1.data.begin() + static_cast<std::ptrdiff_t>(offset));
    for (std::size_t i = offset; i < offset + block.bytes.size(); ++i) {
      if (writer[i] != kNoBlock) ++overwritten[static_cast<std::size_t>(writer[i])];
      writer[i] = static_cast<int>(index);
    }
  }
  for (std::size_t index = 0; index < highPageBlocks_.size(); ++index) {
    if (overwritten[index] == 0) continue;
    const HighPageBlock& block = highPageBlocks_[index];
    dropped_.Add(
        {DroppedData::Kind::OverwrittenHighPage, block.first, overwritten[index], block.line});
  }
  // Bytes no block wrote stay 0xFF and are counted as fill.
  highPageFill_ = std::count(writer.begin(), writer.end(), kNoBlock);
}

void RecordPlacer::ReportRunsAtAddressZero() {
  // Only the run areas are checked. A run that began at address 0 holds data but counts as absent,
  // so its bytes would otherwise vanish without a report.
  for (const int area : {0, 2}) {
    const MemoryArea& memoryArea = areas_[area];
    if (!memoryArea.IsPresent() && !memoryArea.data.empty()) {
      dropped_.Add({DroppedData::Kind::RunAtAddressZero, 0,
                    static_cast<std::int64_t>(memoryArea.data.size()), runStartLine_[area]});
    }
  }
}

MemoryAreaArray RecordPlacer::TakeAreas() {
  if (highPageSeen_) AssembleHighPage();
  ReportRunsAtAddressZero();
  if (relocated_) {
    // Covers the run's first record and every record appended after it, excluding the carry-over
    // bytes ahead of them.
    relocated_->bytes = static_cast<std::int64_t>(areas_[2].data.size()) - carryOverLength_;
  }
  return std::move(areas_);
}
