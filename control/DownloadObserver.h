#pragma once

#include <cstdint>
#include <string>

class DownloadController;

// How a download ended, in the words a record keeps: "sent" is the only
// success, and means what it says: the programmer never confirms.
struct DownloadEnding {
  std::string result;  // "sent", "write_failed", "interrupted"
  std::string reason;  // empty when sent
  std::int64_t writes = 0;
  std::int64_t bytes = 0;
  std::int64_t durationMs = 0;
};

// Told when a download starts and ends, so that every board goes on record.
class DownloadObserver {
 public:
  virtual ~DownloadObserver() = default;
  // Before the first write of the download (FrameB). Returning false stops
  // it there: nothing is sent.
  virtual bool DownloadStarting(const DownloadController& controller) = 0;
  // After its last write, whatever the outcome.
  virtual void DownloadEnded(const DownloadController& controller,
                             const DownloadEnding& ending) = 0;
};
