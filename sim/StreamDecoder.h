#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "sim/DecodedStream.h"

// What the device makes of the bytes on the line. It sees no write boundaries,
// so it decodes by the protocol's own structure: while idle a "V" or a FrameB;
// after a FrameB the four default rows; then each descriptor row and the 5 x P
// packets it announces, FrameA after areas 0 and 4; then the next row, or the
// end of the download when something else (or nothing) comes.
//
// Every departure from the protocol becomes a violation with its byte offset.
// Faults that keep the write sizes (a wrong filler or check byte) are reported
// and decoding goes on in place; faults that break the alignment (a packet
// without its start byte, bytes where no write is due) make the decoder look
// for the next unit it can trust: the next row, a due FrameA, or a FrameB.
class StreamDecoder {
 public:
  // The host writes every 20 ms while a download runs: a pause this long means
  // it stopped (cable pulled, program ended), so what comes next starts afresh.
  static constexpr Timestamp kDownloadPause = std::chrono::seconds(2);

  // Decodes bytes that arrived together; returns how many identification
  // commands "V" they held, each of which the device answers.
  int Feed(std::span<const std::uint8_t> bytes, Timestamp arrival);
  // The line went quiet for good: closes the download or unit in progress.
  void Finish();

  const DecodedStream& Stream() const { return stream_; }

 private:
  enum class State {
    Idle,         // waiting for "V" or a FrameB; after a FrameB, for the default rows
    FrameB,       // inside a FrameB
    DefaultRow,   // inside one of the four default rows
    BetweenRows,  // after the default rows or an area: the next row, or the end
    Row,          // inside a descriptor row
    Packet,       // inside a packet of the current area
    FrameA,       // after areas 0 and 4
    ExtraFrameA,  // a 0x41 where no FrameA is due
    Resync,       // looking for a unit to trust after a fault in the alignment
  };
  struct ReplayByte {
    std::uint8_t value;
    std::int64_t offset;
  };

  void Take(std::uint8_t byte, std::int64_t offset);
  void TakeIdle(std::uint8_t byte, std::int64_t offset);
  void TakeBetweenRows(std::uint8_t byte, std::int64_t offset);
  void TakeResync(std::uint8_t byte, std::int64_t offset);
  void Collect(std::uint8_t byte, std::int64_t offset);

  void CompleteFrameB(std::span<const std::uint8_t> frame, std::int64_t start, Timestamp arrival);
  void CompleteDefaultRow();
  void CompleteRow(const TableRow& row, std::int64_t start, Timestamp arrival);
  void CompletePacket();
  void CompleteFrameA();
  void CompleteExtraFrameA();
  void EndArea();
  void AdvancePacket();

  void StartDownload();
  void CloseDownload();
  void EndOpenUnit();
  // Starts looking for a trusted unit, scanning again the bytes of the unit
  // that broke the alignment: the unit sought may begin inside it.
  // `unit` holds the bytes from offset `from` on.
  void BeginResync(std::int64_t from, std::span<const std::uint8_t> unit);
  void ReportSkip(std::int64_t anchorStart, const std::string& anchor);

  void Violation(std::int64_t offset, const std::string& text);
  void NoteGarbage(std::uint8_t byte, std::int64_t offset);
  void FlushGarbage();

  DecodedDownload& Current() { return stream_.downloads.back(); }
  int NextRowIndex() { return static_cast<int>(Current().rows.size()); }
  std::string AfterWhat();

  DecodedStream stream_;
  State state_ = State::Idle;
  Timestamp arrival_{};
  Timestamp lastArrival_{};
  std::deque<ReplayByte> replay_;

  // The unit being collected.
  std::vector<std::uint8_t> unit_;
  std::int64_t unitStart_ = 0;
  Timestamp unitArrival_{};

  // The FrameB that names the next download's target; -1 when none is valid.
  int pendingTarget_ = -1;
  Timestamp pendingFrameBArrival_{};
  bool downloadOpen_ = false;

  // The area being streamed.
  std::int64_t page_ = 0;
  int packet_ = 0;
  bool dataEnded_ = false;
  bool frameADue_ = false;
  std::uint16_t nextSequencePage_ = 0;

  // Bytes the alignment could not place, from resyncFrom_ on.
  std::int64_t resyncFrom_ = 0;
  std::vector<ReplayByte> window_;

  // A run of unexpected bytes while idle gives one violation.
  std::int64_t garbageStart_ = 0;
  std::int64_t garbageCount_ = 0;
  std::uint8_t garbageFirst_ = 0;
  std::int64_t garbageViolation_ = -1;  // index in violations, -1 when not listed

  int commandsThisFeed_ = 0;
};
