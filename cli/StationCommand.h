#pragma once

#include <ostream>

#include "station/RunTally.h"
#include "station/StationOptions.h"

// qz20-cli station [FILE.mot] [--port DEVICE ...] [--config FILE] ...: a
// round on every slot at once, or rounds one after another with --repeat,
// every board on record in the log.
int RunStation(const StationOptions& options, std::ostream& out, std::ostream& err);
