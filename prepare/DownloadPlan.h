#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/Wording.h"
#include "prepare/Generico.h"
#include "prepare/ProgrammerProfile.h"

// One write of a download, in the tick it goes out in. Tick 0 is the start
// command itself (FrameB); the ticks of the download follow at the profile's
// interval.
struct PlannedWrite {
  enum class Kind : std::uint8_t { FrameB, DefaultRow, Row, Packet, FrameA };
  Kind kind = Kind::FrameB;
  std::uint8_t index = 0;   // the row (DefaultRow, Row) or the area (Packet, FrameA)
  std::uint8_t packet = 0;  // Packet: its place in the page
  std::int32_t page = 0;    // Packet
  std::int64_t tick = 0;
};

// What a download of the loaded image for one target puts on the wire, write
// by write, in order, each in its tick:
//   tick 0      FrameB, from the start command
//   2n+1 ticks  the n default rows, each followed by a tick of rest, then one
//               tick to switch to the table rows
//   per row     one tick for the row, one per packet (packetsPerPage per
//               page); FrameA in the tick of the last packet of the areas it
//               follows
//   2 ticks     one to find no row left, one to finish
// The state machine takes the writes of each tick from it; the counts, the
// bytes and the time of a download are walks over the same list. The packets
// are those of the Generico the plan was made from: a plan lives no longer
// than its image.
class DownloadPlan {
 public:
  using Kind = PlannedWrite::Kind;

  int Target() const { return target_; }
  const std::vector<PlannedWrite>& Writes() const { return writes_; }
  // The bytes of a write of this plan, as they go on the wire.
  std::span<const std::uint8_t> BytesOf(const PlannedWrite& write) const;
  // "FrameB", "default row 2", "row 0", "packet 3 of page 5 of area 0", "FrameA".
  static Phrase Describe(const PlannedWrite& write);

  std::int64_t CountOf(Kind kind) const;
  std::int64_t CountOf(Kind kind, int index) const;  // of one row or area
  std::int64_t ByteCount() const;
  // The ticks from the start command to the end of the download, and their time.
  std::int64_t Ticks() const;
  std::int64_t Milliseconds() const { return Ticks() * tickMilliseconds_; }
  int TickMilliseconds() const { return tickMilliseconds_; }
  // The rows of one kind as they are sent, in order.
  std::vector<TableRow> RowsSent(Kind kind) const;
  // The present areas are the leading ones, so the rows sent are the filled ones.
  bool LeadingAreas() const { return leadingAreas_; }

 private:
  friend DownloadPlan PlanDownload(const Generico&, int, const ProgrammerProfile&);
  void Add(Kind kind, int index, std::int64_t tick, std::int64_t page = 0, int packet = 0);

  int target_ = 0;
  int tickMilliseconds_ = 0;
  bool leadingAreas_ = true;
  std::array<std::uint8_t, 4> frameB_{};
  std::array<std::uint8_t, 6> frameA_{};
  std::vector<TableRow> defaultRows_;
  std::vector<TableRow> rows_;
  std::array<const PacketSet*, kAreaCount> packets_{};
  std::vector<PlannedWrite> writes_;
  std::int64_t lastTick_ = 0;
};

// True when the present areas are the leading ones, so that the rows the
// download sends, 0 to count - 1, are the filled ones.
bool PresentAreasAreLeading(std::span<const MemoryArea, kAreaCount> areas);

// Whether an image can be downloaded at all: it has something to send, and
// the rows sent are the filled ones.
enum class Downloadable { Yes, Empty, NotLeading };
Downloadable CheckDownloadable(std::span<const MemoryArea, kAreaCount> areas);

// The download of `generico`'s image to `target`, from the start command to
// its end, at the profile's pace.
DownloadPlan PlanDownload(const Generico& generico, int target,
                          const ProgrammerProfile& profile = kQz20Programmer);
