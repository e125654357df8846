#pragma once

#include <functional>
#include <optional>

#include "control/DownloadOutcome.h"

class DownloadController;

// Told what becomes of the search for the programmer and of each download,
// as outcomes: so that every board goes on record, and so that a front end
// learns what happened without reading the texts meant for the operator.
class DownloadObserver {
 public:
  virtual ~DownloadObserver() = default;
  // The search for the programmer ended: it answered when `failure` is empty,
  // else why not (no programmer, port error), and the window unloads.
  virtual void Identified(const DownloadController& /*controller*/,
                          const std::optional<DownloadOutcome>& /*failure*/) {}
  // Before the first write of a download (FrameB). Returning false stops it
  // there: nothing is sent.
  virtual bool DownloadStarting(const DownloadController& /*controller*/) { return true; }
  // How a download ended: after its last write, or refused before its first.
  virtual void DownloadEnded(const DownloadController& /*controller*/,
                             const DownloadOutcome& /*outcome*/) {}
};

// An observer that hands the search's and the downloads' ends on, for a front
// end that reacts to them where it stands.
class DownloadEvents : public DownloadObserver {
 public:
  std::function<void(const std::optional<DownloadOutcome>& failure)> identified;
  std::function<void(const DownloadOutcome& outcome)> ended;

  void Identified(const DownloadController& /*controller*/,
                  const std::optional<DownloadOutcome>& failure) override {
    if (identified) identified(failure);
  }
  void DownloadEnded(const DownloadController& /*controller*/,
                     const DownloadOutcome& outcome) override {
    if (ended) ended(outcome);
  }
};
