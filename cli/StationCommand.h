#pragma once

#include <ostream>

#include "station/RunTally.h"
#include "station/StationOptions.h"

// qz20-cli station [FILE.mot] [--port DEVICE ...] [--config FILE] ...: a
// round on every slot at once, or rounds one after another with --repeat,
// every board on record in the log.
int RunStation(const StationOptions& options, std::ostream& out, std::ostream& err);

// The exit status of a run of rounds that no signal stopped, for both front
// ends of the station: 6 when a board is not on record, 4 when a slot
// failed, else 0.
int ExitStatusOf(RunTally::Verdict verdict);
