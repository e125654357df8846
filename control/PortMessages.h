#pragma once

#include "control/WindowOperations.h"
#include "serial/SerialLink.h"

// The operator's box for a port that could not be opened, with the port
// module's own texts: "Com Port \\.\COM1 not available." (with its
// exclamation icon), "Unable to build Comm DCB ..." or "Unable to set Comm
// DCB ...". The details say why.
// The box's details in `words`: the log takes them in English.
Message OpenFailureMessage(const OpenFailure& failure, Wording words = InEnglish);
