#pragma once

#include <CLI/CLI.hpp>

#include "station/StationOptions.h"

// The options of a station, for qz20-cli station and qz20-station alike.
void AddStationOptions(CLI::App& command, StationOptions& options);
