#pragma once

#include <cstdint>
#include <string>

// The words a slot ends with. "sent" is the only success, and it means what
// it says: the programmer answers nothing during a download, so nothing can
// claim more.
namespace slot_result {
inline constexpr const char* kSent = "sent";
inline constexpr const char* kWriteFailed = "write_failed";    // a write failed mid-download
inline constexpr const char* kNoProgrammer = "no_programmer";  // nothing answered "V"
inline constexpr const char* kPortError = "port_error";        // the port could not be used
inline constexpr const char* kRefused = "refused";             // the image cannot be sent
inline constexpr const char* kInterrupted = "interrupted";     // stopped by the operator
inline constexpr const char* kLogFailed = "log_failed";        // not on record, so not sent
}  // namespace slot_result

enum class SlotState {
  Waiting,      // between rounds
  Identifying,  // asking the programmer "V"
  Ready,        // identified; waiting for the other slots of the round
  Sending,
  Sent,
  Failed,
};

const char* SlotStateName(SlotState state);

struct SlotOutcome {
  std::string result;  // one of slot_result
  std::string reason;  // empty when sent
  std::int64_t bytes = 0;
  std::int64_t writes = 0;
  std::int64_t durationMs = 0;
  // Why the board is not on record (its start or its end record could not
  // be written); empty when it is. The log is the station's promise.
  std::string recordFailure = {};

  bool Sent() const { return result == slot_result::kSent; }
  bool OnRecord() const { return recordFailure.empty(); }
};
