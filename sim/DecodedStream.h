#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "prepare/TargetTables.h"

// Arrival time of a byte, counted from the moment the device came up.
using Timestamp = std::chrono::microseconds;

// One area as the device rebuilt it from the packets of its row.
struct DecodedArea {
  int index = 0;
  std::uint16_t addressPage = 0;  // the row's address page: start address bits 8-23
  std::int64_t pages = 0;         // the row's page count
  std::vector<std::uint8_t> data;

  // The device learns only the page, so bits 0-7 of the start address are 0.
  std::int64_t StartAddress() const { return std::int64_t{addressPage} * 256; }
};

// One download: from the FrameB that named its target to the last row's packets.
struct DecodedDownload {
  int target = 0;
  int defaultRows = 0;
  std::vector<TableRow> rows;
  int framesA = 0;
  bool complete = false;  // every announced packet arrived and nothing was cut short
  std::vector<DecodedArea> areas;

  // Arrival of the first byte of each write: FrameB, the rows and the packets.
  // FrameA shares the write of the packet before it.
  std::vector<Timestamp> writeArrivals;
  Timestamp lastByteArrival{};
};

// Everything the device made of the bytes received in one session.
struct DecodedStream {
  std::int64_t bytesReceived = 0;
  int identifyCommands = 0;  // "V" received while no download ran
  std::vector<int> framesB;  // target codes, in order
  std::vector<DecodedDownload> downloads;

  // "offset N: what was wrong"; at most kMaxListedViolations are kept, but
  // violationCount counts them all.
  static constexpr std::size_t kMaxListedViolations = 200;
  std::vector<std::string> violations;
  std::int64_t violationCount = 0;
};
