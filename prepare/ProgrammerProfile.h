#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// What the host knows of a programmer, as data: how its line is set, how it is
// identified, the pace of the host's ticks, and the layout of everything it
// receives. The programmer answers nothing during a download: where a byte
// lands follows only from these values and from the order of the writes. The
// state machine, the download plan, the probe, the station and the virtual
// programmer all read a profile; a programmer of another kind is one more.
struct ProgrammerProfile {
  // The line, and the question that finds the programmer on it: the command
  // goes out, the answer is read one probe tick later and must be exactly
  // the identity (a trailing CR or LF makes it another device).
  std::string_view lineSettings;
  std::string_view identifyCommand;
  std::string_view identity;

  // The host's timer: one step per tick while probing, one write per tick
  // (two in the tick that adds FrameA) while downloading.
  int probeIntervalMs;
  int downloadIntervalMs;

  // Targets. Per target k: the code in FrameB byte 2 is k + 1, its table rows
  // carry entry numbers 5k + 1 to 5k + 5, and its row 0 the sequence page
  // targetStep x k, which is also what the window stores for the chosen target.
  int targetCount;
  int modemTarget;  // "Modem": every download started from a front end goes to it
  int targetStep;

  // The download: this many rows of the target's default table first, each
  // followed by a tick of rest, then per present area its row and its packets.
  int defaultRowsSent;
  std::uint8_t frameAAreas;  // bit a: FrameA follows the last packet of area a

  // Descriptor row: entry, mark, address page (lo, hi), page count (lo, hi),
  // sequence page (lo, hi), check byte. Default rows hold the fill behind the mark.
  int tableRows;  // one per memory area, never compacted
  int rowLength;
  std::uint8_t rowMark;
  std::uint8_t defaultRowFill;

  // Packet: start byte, data count, data, filler. One page of the area goes
  // out in packetsPerPage packets; all but the last carry packetDataBytes.
  int pageSize;
  int packetSize;
  int packetsPerPage;
  int packetDataBytes;
  std::uint8_t packetStart;
  std::uint8_t pageEndFiller;  // in the last packet of every page but the last

  // FrameA is fixed; FrameB is mark, version, target code, 0.
  std::array<std::uint8_t, 6> frameA;
  std::uint8_t frameBMark;
  std::uint8_t frameBVersion;

  constexpr int BaudRate() const {
    int baud = 0;
    for (const char c : lineSettings) {
      if (c < '0' || c > '9') break;
      baud = baud * 10 + (c - '0');
    }
    return baud;
  }
  constexpr std::uint8_t TargetCode(int target) const {
    return static_cast<std::uint8_t>(target + 1);
  }
  constexpr std::uint8_t EntryNumber(int target, int area) const {
    return static_cast<std::uint8_t>(tableRows * target + area + 1);
  }
  constexpr std::uint16_t SequenceBase(int target) const {
    return static_cast<std::uint16_t>(targetStep * target);
  }
  constexpr bool FrameAFollows(int area) const {
    return area >= 0 && area < 8 && (frameAAreas >> area & 1) != 0;
  }
  constexpr std::array<std::uint8_t, 4> FrameB(int target) const {
    return {frameBMark, frameBVersion, TargetCode(target), 0x00};
  }
  // Bytes of the area in the last packet of a page.
  constexpr int LastPacketDataBytes() const {
    return pageSize - (packetsPerPage - 1) * packetDataBytes;
  }
};

// The QZ20 programmer: a USB serial adapter at 57600 baud, 8N1, that answers
// "V" with its name and takes five-row descriptor tables and 62-byte packets.
inline constexpr ProgrammerProfile kQz20Programmer{
    .lineSettings = "57600,n,8,1",
    .identifyCommand = "V",
    .identity = "Vaduviruzuvir_Kelbo",
    .probeIntervalMs = 100,
    .downloadIntervalMs = 20,
    .targetCount = 8,
    .modemTarget = 7,
    .targetStep = 258,
    .defaultRowsSent = 4,  // rows 0 to 3: row 4 of a default table is never sent
    .frameAAreas = 0b10001,
    .tableRows = 5,
    .rowLength = 9,
    .rowMark = 6,
    .defaultRowFill = 0xFF,
    .pageSize = 256,
    .packetSize = 62,
    .packetsPerPage = 5,
    .packetDataBytes = 60,
    .packetStart = 0x40,
    .pageEndFiller = 0xFF,
    .frameA = {0x41, 0x01, 0x00, 0x00, 0x00, 0x00},
    .frameBMark = 0x42,
    .frameBVersion = 0x01,
};
