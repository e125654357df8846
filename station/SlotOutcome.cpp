/*
 * Maps each slot state to the lowercase word used for it in text; a value outside the enumeration
 * gives an empty string.
 */
#include "station/SlotOutcome.h"

const char* SlotStateName(SlotState state) {
  switch (state) {
    case SlotState::Waiting:
      return "waiting";
    case SlotState::Identifying:
      return "identifying";
    case SlotState::Ready:
      return "ready";
    case SlotState::Sending:
      return "sending";
    case SlotState::Sent:
      return "sent";
    case SlotState::Failed:
      return "failed";
  }
  return "";
}
