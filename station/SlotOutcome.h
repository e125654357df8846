#pragma once

#include <string>

#include "control/DownloadOutcome.h"

enum class SlotState {
  Waiting,      // between rounds
  Identifying,  // asking the programmer "V"
  Ready,        // identified; waiting for the other slots of the round
  Sending,
  Sent,
  Failed,
};

const char* SlotStateName(SlotState state);

// What one slot's round came to: the outcome of its download ("sent" is the
// only success, and the programmer never confirms), and whether the board is
// on record.
struct SlotOutcome : DownloadOutcome {
  // Why the board is not on record (its start or its end record could not
  // be written); empty when it is. The log is the station's promise.
  std::string recordFailure = {};
  // The board's own value as written; empty without per-board data.
  std::string unit = {};

  bool OnRecord() const { return recordFailure.empty(); }
};
