#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "control/WriteFailureDetails.h"

// How an attempt to download ended. The programmer answers nothing during a
// download, so the best there is, "sent", means what it says: every write
// went out whole and the port confirmed it. Nothing claims more.
enum class DownloadResult {
  Sent,
  WriteFailed,   // a write to the programmer failed during the download
  NoProgrammer,  // no port answered the identification as the programmer
  PortError,     // a port could not be opened, set up or asked
  Refused,       // the image cannot be downloaded: nothing was sent
  Interrupted,   // the operator stopped the download
  NotRecorded,   // its start could not be put on record, so nothing was sent
};

// The word for a result in the log and in machine-readable output: "sent",
// "write_failed", "no_programmer", "port_error", "refused", "interrupted",
// "log_failed".
const char* ResultWord(DownloadResult result);

struct DownloadOutcome {
  DownloadResult result = DownloadResult::Sent;
  std::string reason;      // empty when sent; the whole reason otherwise
  std::int64_t bytes = 0;  // put on the wire, FrameB included
  std::int64_t writes = 0;
  std::int64_t durationMs = 0;
  // For a failed write: which write it was and what the port knows of it.
  std::optional<FailedWrite> failedWrite = {};

  bool Sent() const { return result == DownloadResult::Sent; }
};
