/*
 * Decodes the bytes a host sends to a QZ20 programmer with a state machine fed byte by byte. Feed
 * stamps arrivals, ends the open unit after a pause of kDownloadPause, and hands each byte to
 * Take, which dispatches on state_. Fixed-size units (FrameB, default rows, rows, packets, FrameA)
 * gather in unit_ through Collect and are checked when full. After a malformed unit the decoder
 * enters Resync, replays the held bytes and slides a window until a valid FrameB, a due FrameA or
 * the next expected row turns up. Finish ends whatever is open.
 */
#include "sim/StreamDecoder.h"

#include <algorithm>
#include <cstdio>

#include "prepare/HexText.h"
#include "prepare/ProgrammerProfile.h"
#include "prepare/TargetTables.h"

namespace {

// The device is a QZ20 programmer.
constexpr const ProgrammerProfile& kProfile = kQz20Programmer;
constexpr std::uint8_t kIdentifyCommand = kProfile.identifyCommand[0];
constexpr auto kFrameA = kProfile.frameA;
constexpr std::uint8_t kFrameAMark = kFrameA[0];
constexpr std::size_t kFrameBSize = kProfile.FrameB(0).size();
// The entry number of the last target's last row; IsEntry accepts 1 up to this value as the first
// byte of a row.
constexpr std::uint8_t kLastEntry = kProfile.EntryNumber(kProfile.targetCount - 1, kTableRows - 1);
constexpr int kLastPacket = kProfile.packetsPerPage - 1;
constexpr int kLastPacketDataBytes = kProfile.LastPacketDataBytes();

std::string Hex(unsigned value, int digits = 2) {
  char text[16];
  // %0*X pads to `digits` upper-case hex digits: Hex(10) gives "0x0A", Hex(0x1234, 4) gives
  // "0x1234".
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

bool IsEntry(std::uint8_t byte) { return byte >= 1 && byte <= kLastEntry; }

std::uint16_t Word(std::span<const std::uint8_t> row, int column) {
  // Little-endian: the low byte is at column and the high byte at column + 1, so bytes 0x34, 0x12
  // give 0x1234.
  return static_cast<std::uint16_t>(row[column] | row[column + 1] << 8);
}

}  // namespace

int StreamDecoder::Feed(std::span<const std::uint8_t> bytes, Timestamp arrival) {
  // Reset on each call, so the return counts only the "V" commands among these bytes.
  commandsThisFeed_ = 0;
  if (bytes.empty()) return 0;
  // A gap of at least kDownloadPause since the previous bytes ends the open unit and download, as
  // if the stream had stopped. The first Feed is exempt because nothing can be open yet.
  if (stream_.bytesReceived > 0 && arrival - lastArrival_ >= kDownloadPause) {
    EndOpenUnit();
  }
  arrival_ = arrival;
  lastArrival_ = arrival;
  for (const std::uint8_t byte : bytes) {
    // Each new byte gets the next stream offset. Bytes a resync handed back in replay_ are
    // re-read, with their own offsets, before the next new byte, so the decoding order follows the
    // stream.
    Take(byte, stream_.bytesReceived++);
    while (!replay_.empty()) {
      const ReplayByte replayed = replay_.front();
      replay_.pop_front();
      Take(replayed.value, replayed.offset);
    }
  }
  return commandsThisFeed_;
}

void StreamDecoder::Finish() { EndOpenUnit(); }

void StreamDecoder::Take(std::uint8_t byte, std::int64_t offset) {
  switch (state_) {
    case State::Idle:
      TakeIdle(byte, offset);
      break;
    case State::BetweenRows:
      TakeBetweenRows(byte, offset);
      break;
    case State::Resync:
      TakeResync(byte, offset);
      break;
    case State::FrameA:
      // A FrameA is due but its first byte is not the mark. It is reported missing, no longer
      // expected, and the byte is read as if between rows.
      if (unit_.empty() && byte != kFrameAMark) {
        Violation(offset, "FrameA missing after area " + std::to_string(NextRowIndex() - 1));
        frameADue_ = false;
        state_ = State::BetweenRows;
        TakeBetweenRows(byte, offset);
      } else {
        Collect(byte, offset);
      }
      break;
    default:
      Collect(byte, offset);
      break;
  }
  // lastByteArrival follows every byte of an open download, including bytes a resync skips.
  if (downloadOpen_) Current().lastByteArrival = arrival_;
}

void StreamDecoder::TakeIdle(std::uint8_t byte, std::int64_t offset) {
  // A "V" while idle closes any garbage run and is counted, both in the stream and for this Feed's
  // return value.
  if (byte == kIdentifyCommand) {
    FlushGarbage();
    ++stream_.identifyCommands;
    ++commandsThisFeed_;
  } else if (byte == kProfile.frameBMark) {
    // The run of unexpected bytes goes on unless this proves to be a FrameB.
    state_ = State::FrameB;
    Collect(byte, offset);
  } else if (pendingTarget_ >= 0 && IsEntry(byte)) {
    FlushGarbage();
    StartDownload();
    state_ = State::DefaultRow;
    Collect(byte, offset);
  } else {
    NoteGarbage(byte, offset);
  }
}

void StreamDecoder::TakeBetweenRows(std::uint8_t byte, std::int64_t offset) {
  const int next = NextRowIndex();
  if (byte == kIdentifyCommand || byte == kProfile.frameBMark) {
    // The device does not know how many rows come: a "V" or a FrameB where a
    // row could come ends the download.
    CloseDownload();
    state_ = State::Idle;
    TakeIdle(byte, offset);
  } else if (byte == kFrameAMark) {
    state_ = State::ExtraFrameA;
    Collect(byte, offset);
  } else if (IsEntry(byte) && next < kTableRows) {
    state_ = State::Row;
    Collect(byte, offset);
  } else {
    std::string expected = "FrameB or V";
    if (next < kTableRows) {
      expected = "row " + std::to_string(next) + " (entry " +
                 Hex(kProfile.EntryNumber(Current().target, next)) + "), " + expected;
    }
    Violation(offset,
              "unexpected byte " + Hex(byte) + " " + AfterWhat() + "; expected " + expected);
    // Nothing is replayed, so this byte itself counts among the bytes skipped from resyncFrom_ on.
    BeginResync(offset, {});
  }
}

void StreamDecoder::Collect(std::uint8_t byte, std::int64_t offset) {
  if (unit_.empty()) {
    unitStart_ = offset;
    unitArrival_ = arrival_;
  }
  unit_.push_back(byte);
  // Default rows and rows are kRowLength bytes, and the other states take their own size. Collect
  // returns early until the unit is full.
  std::size_t size = kRowLength;
  if (state_ == State::FrameB) size = kFrameBSize;
  if (state_ == State::Packet) size = kProfile.packetSize;
  if (state_ == State::FrameA || state_ == State::ExtraFrameA) size = kFrameA.size();
  if (unit_.size() < size) return;

  switch (state_) {
    case State::FrameB:
      CompleteFrameB(unit_, unitStart_, unitArrival_);
      break;
    case State::DefaultRow:
      CompleteDefaultRow();
      break;
    case State::Row: {
      TableRow row;
      std::copy(unit_.begin(), unit_.end(), row.begin());
      CompleteRow(row, unitStart_, unitArrival_);
      break;
    }
    case State::Packet:
      CompletePacket();
      break;
    case State::FrameA:
      CompleteFrameA();
      break;
    case State::ExtraFrameA:
      CompleteExtraFrameA();
      break;
    default:
      break;
  }
  // Cleared after every completion, so an empty unit_ marks a unit boundary. Handlers that resync
  // copy unit_ into replay_ first, so clearing here loses none of its bytes.
  unit_.clear();
}

void StreamDecoder::CompleteFrameB(std::span<const std::uint8_t> frame, std::int64_t start,
                                   Timestamp arrival) {
  state_ = State::Idle;
  const int code = frame[2];
  std::int64_t offset = -1;
  std::string problem;
  // The checks stop at the first wrong byte: the version, then the target code range, then byte 3.
  if (frame[1] != kProfile.frameBVersion) {
    offset = start + 1;
    problem = "FrameB byte 1 is " + Hex(frame[1]) + ", expected " + Hex(kProfile.frameBVersion);
  } else if (code < kProfile.TargetCode(0) ||
             code > kProfile.TargetCode(kProfile.targetCount - 1)) {
    offset = start + 2;
    problem = "FrameB target code " + std::to_string(code) + ", expected 1 to " +
              std::to_string(kProfile.targetCount);
  } else if (frame[3] != 0x00) {
    offset = start + 3;
    problem = "FrameB byte 3 is " + Hex(frame[3]) + ", expected 0x00";
  }
  if (offset >= 0) {
    pendingTarget_ = -1;
    // Inside a garbage run, a bad FrameB is more garbage: its bytes lengthen the run instead of
    // raising a violation of their own.
    if (garbageCount_ > 0) {
      garbageCount_ += static_cast<std::int64_t>(frame.size());
    } else {
      Violation(offset, problem);
    }
    return;
  }
  FlushGarbage();
  stream_.framesB.push_back(code);
  // pendingTarget_ is the code minus 1: code 2 gives target 1 for the next download.
  pendingTarget_ = code - 1;
  pendingFrameBArrival_ = arrival;
}

void StreamDecoder::CompleteDefaultRow() {
  DecodedDownload& download = Current();
  const int index = download.defaultRows;
  const TableRow expected = DefaultTargetTable(download.target)[static_cast<std::size_t>(index)];
  const std::string row = "default row " + std::to_string(index) + ": ";
  for (int column = 0; column < kRowLength; ++column) {
    // Only the first differing column of a default row is reported, and column 0 is named as the
    // entry.
    if (unit_[column] == expected[column]) continue;
    Violation(unitStart_ + column,
              row + (column == 0 ? "entry " : "byte " + std::to_string(column) + " is ") +
                  Hex(unit_[column]) + ", expected " + Hex(expected[column]));
    break;
  }
  download.writeArrivals.push_back(unitArrival_);
  ++download.defaultRows;
  // After defaultRowsSent default rows, the download moves on to its own rows.
  if (download.defaultRows == kProfile.defaultRowsSent) state_ = State::BetweenRows;
}

void StreamDecoder::CompleteRow(const TableRow& row, std::int64_t start, Timestamp arrival) {
  DecodedDownload& download = Current();
  const int index = NextRowIndex();
  const std::string name = "row " + std::to_string(index) + ": ";
  const std::uint8_t entry = kProfile.EntryNumber(download.target, index);
  if (row[0] != entry) Violation(start, name + "entry " + Hex(row[0]) + ", expected " + Hex(entry));
  if (row[1] != kProfile.rowMark) {
    Violation(start + 1, name + "byte 1 is " + Hex(row[1]) + ", expected " + Hex(kProfile.rowMark));
  }
  // The chain of sequence pages runs on from what it should have been, so that
  // one wrong row does not make every later row look wrong too.
  const std::uint16_t sequencePage =
      index == 0 ? kProfile.SequenceBase(download.target) : nextSequencePage_;
  if (Word(row, 6) != sequencePage) {
    Violation(start + 6, name + "sequence page " + Hex(Word(row, 6), 4) + ", expected " +
                             Hex(sequencePage, 4));
  }
  const std::uint8_t check = RowCheckByte(row, index);
  if (row[8] != check) {
    Violation(start + 8, name + "check byte " + Hex(row[8]) + ", expected " + Hex(check));
  }
  // pages is read from the received row, so the area's length follows the host's own announcement;
  // the uint16_t cast wraps at 0x10000.
  const std::uint16_t pages = Word(row, 4);
  nextSequencePage_ = static_cast<std::uint16_t>(sequencePage + pages + 1);

  download.rows.push_back(row);
  download.writeArrivals.push_back(arrival);
  download.areas.push_back({index, Word(row, 2), pages, {}});
  page_ = 0;
  packet_ = 0;
  dataEnded_ = false;
  frameADue_ = kProfile.FrameAFollows(index);
  state_ = State::Packet;
  // A row announcing no pages has no packets, so its area ends at once.
  if (pages == 0) EndArea();
}

void StreamDecoder::CompletePacket() {
  DecodedDownload& download = Current();
  DecodedArea& area = download.areas.back();
  download.writeArrivals.push_back(unitArrival_);
  const std::string areaName = "area " + std::to_string(area.index);
  const std::string where =
      areaName + " page " + std::to_string(page_) + " packet " + std::to_string(packet_) + ": ";
  const std::string announced = ", but row " + std::to_string(area.index) + " announces " +
                                std::to_string(area.pages) + (area.pages == 1 ? " page" : " pages");
  // Pages count from 0, so the last page is pages - 1. Areas of 0 pages never reach a packet.
  const bool lastPage = page_ == area.pages - 1;
  const auto firstNonZero = std::find_if(unit_.begin(), unit_.end(), [](auto b) { return b != 0; });

  // Once the data has ended, every further packet of the area must be all zero. A non-zero byte
  // restarts decoding at this packet through a resync.
  if (dataEnded_) {
    if (firstNonZero != unit_.end()) {
      const auto at = firstNonZero - unit_.begin();
      Violation(unitStart_ + at, where + "byte " + std::to_string(at) + " is " +
                                     Hex(*firstNonZero) +
                                     " behind the area's last data byte, expected an empty packet "
                                     "(62 bytes 0x00)");
      BeginResync(unitStart_, unit_);
      return;
    }
  } else if (firstNonZero == unit_.end()) {
    // The device counts pages from the row, so the last page must hold data
    // and every page before it must be full.
    dataEnded_ = true;
    // An all-zero packet ends the data; that is accepted only in the last page, and not as its
    // first packet.
    if (!lastPage || packet_ == 0) {
      Violation(unitStart_, areaName + ": data ends before page " + std::to_string(page_) +
                                " packet " + std::to_string(packet_) + announced);
    }
  } else {
    if (unit_[0] != kProfile.packetStart) {
      Violation(unitStart_,
                where + "start byte " + Hex(unit_[0]) + ", expected " + Hex(kProfile.packetStart));
      BeginResync(unitStart_, unit_);
      return;
    }
    // Every packet but the last of a page holds packetDataBytes; the last holds
    // kLastPacketDataBytes.
    const int capacity = packet_ < kLastPacket ? kProfile.packetDataBytes : kLastPacketDataBytes;
    const int count = unit_[1];
    if (count == 0 || count > capacity) {
      Violation(unitStart_ + 1, where + "count byte " + std::to_string(count) + ", expected 1 to " +
                                    std::to_string(capacity));
      BeginResync(unitStart_, unit_);
      return;
    }
    // The data bytes follow the start byte and the count byte.
    area.data.insert(area.data.end(), unit_.begin() + 2, unit_.begin() + 2 + count);
    // A packet shorter than its capacity marks the end of the area's data.
    if (count < capacity) {
      dataEnded_ = true;
      if (!lastPage) {
        Violation(unitStart_ + 1, areaName + ": data ends in page " + std::to_string(page_) +
                                      " packet " + std::to_string(packet_) + announced);
      }
    }
    // The unused tail must be 0x00, except in the last packet of a page that is not the area's
    // last, where it must be pageEndFiller.
    const std::uint8_t filler = packet_ == kLastPacket && !lastPage ? kProfile.pageEndFiller : 0x00;
    const auto wrong = std::find_if(unit_.begin() + 2 + count, unit_.end(),
                                    [filler](auto b) { return b != filler; });
    if (wrong != unit_.end()) {
      const auto at = wrong - unit_.begin();
      Violation(unitStart_ + at, where + "filler byte " + Hex(*wrong) + " at byte " +
                                     std::to_string(at) + ", expected " + Hex(filler));
    }
  }
  AdvancePacket();
}

void StreamDecoder::AdvancePacket() {
  // After packetsPerPage packets the page advances, and reaching the announced page count ends the
  // area.
  if (++packet_ == kProfile.packetsPerPage) {
    packet_ = 0;
    ++page_;
  }
  if (page_ == Current().areas.back().pages) EndArea();
}

// frameADue_ was set from FrameAFollows when the area's row arrived.
void StreamDecoder::EndArea() { state_ = frameADue_ ? State::FrameA : State::BetweenRows; }

void StreamDecoder::CompleteFrameA() {
  frameADue_ = false;
  state_ = State::BetweenRows;
  if (std::equal(unit_.begin(), unit_.end(), kFrameA.begin())) {
    ++Current().framesA;
  } else {
    Violation(unitStart_, "FrameA " + HexText(unit_) + ", expected " + HexText(kFrameA));
  }
}

void StreamDecoder::CompleteExtraFrameA() {
  // A correct FrameA where none is due still counts in framesA, but it is reported.
  if (std::equal(unit_.begin(), unit_.end(), kFrameA.begin())) {
    ++Current().framesA;
    Violation(unitStart_, "FrameA " + AfterWhat() + ", where none is due");
    state_ = State::BetweenRows;
    return;
  }
  Violation(unitStart_, "unexpected bytes " + HexText(unit_) + " " + AfterWhat());
  // The mark byte is dropped, and the resync restarts from the second byte, so a FrameB or row
  // beginning there can still be found.
  BeginResync(unitStart_ + 1, std::span(unit_).subspan(1));
}

void StreamDecoder::StartDownload() {
  stream_.downloads.emplace_back();
  DecodedDownload& download = Current();
  download.target = pendingTarget_;
  // The FrameB's arrival opens writeArrivals and lastByteArrival, so the download's timing starts
  // with the FrameB write.
  download.writeArrivals.push_back(pendingFrameBArrival_);
  download.lastByteArrival = pendingFrameBArrival_;
  pendingTarget_ = -1;
  downloadOpen_ = true;
  frameADue_ = false;
}

void StreamDecoder::CloseDownload() {
  if (!downloadOpen_) return;
  // A download is complete only when it closes between rows, not inside a default row, row, packet
  // or FrameA.
  Current().complete = state_ == State::BetweenRows;
  downloadOpen_ = false;
}

void StreamDecoder::EndOpenUnit() {
  // FrameB and FrameA are single writes (FrameA shares the tick of the last
  // packet), so a stream that stops at their place lacks them rather than
  // being cut short.
  switch (state_) {
    case State::FrameB:
      // As in CompleteFrameB, a partial FrameB inside a garbage run only lengthens the run.
      if (garbageCount_ > 0) {
        garbageCount_ += static_cast<std::int64_t>(unit_.size());
      } else {
        Violation(unitStart_,
                  "FrameB cut short after " + std::to_string(unit_.size()) + " of 4 bytes");
      }
      break;
    case State::FrameA:
      if (unit_.empty()) {
        Violation(stream_.bytesReceived, "FrameA missing after area " +
                                             std::to_string(NextRowIndex() - 1) +
                                             ": nothing followed the area's last packet");
      }
      break;
    case State::Resync:
      ReportSkip(stream_.bytesReceived, "the end of the stream");
      break;
    default:
      break;
  }
  // Every ending passes here: the garbage summary is written, the download closed, and state
  // returns to Idle, so the next bytes start fresh.
  FlushGarbage();
  CloseDownload();
  state_ = State::Idle;
  unit_.clear();
  window_.clear();
  frameADue_ = false;
}

void StreamDecoder::BeginResync(std::int64_t from, std::span<const std::uint8_t> unit) {
  state_ = State::Resync;
  resyncFrom_ = from;
  window_.clear();
  // Pushed to the front from the last byte back, so the replay keeps the unit's order and comes
  // before any replay bytes already waiting.
  for (std::size_t i = unit.size(); i-- > 0;) {
    replay_.push_front({unit[i], from + static_cast<std::int64_t>(i)});
  }
}

void StreamDecoder::TakeResync(std::uint8_t byte, std::int64_t offset) {
  window_.push_back({byte, offset});
  // The window keeps the last kRowLength bytes, the longest anchor searched for.
  if (window_.size() > kRowLength) window_.erase(window_.begin());
  std::vector<std::uint8_t> bytes;
  for (const ReplayByte& held : window_) bytes.push_back(held.value);
  const auto tail = [&](std::size_t size) { return std::span(bytes).last(size); };
  const auto tailStart = [&](std::size_t size) { return window_[window_.size() - size].offset; };

  // Anchors are tested on the window's tail in this order: FrameB, due FrameA, next row. The first
  // match ends the resync.
  if (bytes.size() >= kFrameBSize) {
    const auto frame = tail(kFrameBSize);
    // These are the same checks as CompleteFrameB, so only a FrameB that would be accepted ends
    // the resync, and it closes the open download.
    if (frame[0] == kProfile.frameBMark && frame[1] == kProfile.frameBVersion &&
        frame[2] >= kProfile.TargetCode(0) &&
        frame[2] <= kProfile.TargetCode(kProfile.targetCount - 1) && frame[3] == 0x00) {
      const std::int64_t start = tailStart(kFrameBSize);
      ReportSkip(start, "FrameB at offset " + std::to_string(start));
      CloseDownload();
      window_.clear();
      CompleteFrameB(frame, start, arrival_);
      return;
    }
  }
  if (frameADue_ && bytes.size() >= kFrameA.size() &&
      std::ranges::equal(tail(kFrameA.size()), kFrameA)) {
    const std::int64_t start = tailStart(kFrameA.size());
    ReportSkip(start, "FrameA at offset " + std::to_string(start));
    ++Current().framesA;
    frameADue_ = false;
    state_ = State::BetweenRows;
    window_.clear();
    return;
  }
  // A row is trusted only when everything the device can foresee of it holds:
  // its entry, the 6, its sequence page and its check byte.
  const int next = NextRowIndex();
  // A row is matched only on a full window, so it must fill exactly the last kRowLength bytes.
  if (next < kTableRows && bytes.size() == kRowLength) {
    TableRow row;
    std::copy(bytes.begin(), bytes.end(), row.begin());
    const std::uint16_t sequencePage =
        next == 0 ? kProfile.SequenceBase(Current().target) : nextSequencePage_;
    if (row[0] == kProfile.EntryNumber(Current().target, next) && row[1] == kProfile.rowMark &&
        Word(row, 6) == sequencePage && row[8] == RowCheckByte(row, next)) {
      const std::int64_t start = tailStart(kRowLength);
      ReportSkip(start, "row " + std::to_string(next) + " at offset " + std::to_string(start));
      window_.clear();
      CompleteRow(row, start, arrival_);
    }
  }
}

void StreamDecoder::ReportSkip(std::int64_t anchorStart, const std::string& anchor) {
  // These are the bytes from resyncFrom_ up to the anchor. An anchor starting right at the resync
  // point skips none and raises no violation.
  const std::int64_t skipped = anchorStart - resyncFrom_;
  if (skipped <= 0) return;
  Violation(resyncFrom_, std::to_string(skipped) + " bytes skipped before " + anchor);
}

std::string StreamDecoder::AfterWhat() {
  const int next = NextRowIndex();
  return next == 0 ? "after the default rows" : "after area " + std::to_string(next - 1);
}

void StreamDecoder::Violation(std::int64_t offset, const std::string& text) {
  ++stream_.violationCount;
  // Every violation is counted, but only the first kMaxListedViolations are listed.
  if (stream_.violations.size() < DecodedStream::kMaxListedViolations) {
    stream_.violations.push_back("offset " + std::to_string(offset) + ": " + text);
  }
}

void StreamDecoder::NoteGarbage(std::uint8_t byte, std::int64_t offset) {
  if (garbageCount_ == 0) {
    garbageStart_ = offset;
    garbageFirst_ = byte;
    const bool listed = stream_.violations.size() < DecodedStream::kMaxListedViolations;
    // The index of the listed entry is kept so FlushGarbage can rewrite it as a summary of the
    // run; it is -1 when the list was already full.
    garbageViolation_ = listed ? static_cast<std::int64_t>(stream_.violations.size()) : -1;
    Violation(offset, "unexpected byte " + Hex(byte) + " while idle");
  }
  ++garbageCount_;
}

void StreamDecoder::FlushGarbage() {
  // A run of one byte keeps its first text. A longer run replaces it: 5 bytes from offset 12 read
  // "offset 12: 5 unexpected bytes while idle, the first 0x7F".
  if (garbageCount_ > 1 && garbageViolation_ >= 0) {
    stream_.violations[static_cast<std::size_t>(garbageViolation_)] =
        "offset " + std::to_string(garbageStart_) + ": " + std::to_string(garbageCount_) +
        " unexpected bytes while idle, the first " + Hex(garbageFirst_);
  }
  garbageCount_ = 0;
}
