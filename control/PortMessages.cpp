/*
 * Turns a port's open failure into the operator's box. The first line names the failing step with
 * the port settings and the error code, and the details are rendered in the chosen wording.
 */
#include "control/PortMessages.h"

Message OpenFailureMessage(const OpenFailure& failure, Wording words) {
  switch (failure.kind) {
    case OpenFailure::Kind::SettingsNotBuilt:
      return {"Unable to build Comm DCB " + failure.settings +
                  " Error: " + std::to_string(failure.errorCode),
              failure.details.In(words)};
    case OpenFailure::Kind::SettingsNotApplied:
      return {"Unable to set Comm DCB " + failure.settings +
                  " Error: " + std::to_string(failure.errorCode),
              failure.details.In(words)};
    // A failure of kind None falls through to the not-available box as well.
    case OpenFailure::Kind::NotAvailable:
    case OpenFailure::Kind::None:
      break;
  }
  return {"Com Port " + failure.portName + " not available.", failure.details.In(words),
          MessageIcon::Exclamation};
}
