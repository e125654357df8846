#pragma once

#include <memory>
#include <string>
#include <vector>

#include "log/DownloadLog.h"
#include "station/BoardUnits.h"
#include "station/StationFirmware.h"
#include "station/StationOptions.h"

// Everything a station needs before its first round, checked before anything
// is sent to any slot: the setup, the firmware, the log and the slots.
struct StationStartup {
  enum class Refusal {
    None,
    Options,        // the options or the station file cannot be used
    Firmware,       // the file cannot be loaded
    WrongFirmware,  // --expect-sha256, --strict, or an image that cannot be downloaded
    Log,            // the log cannot be written: no board may go unrecorded
    NoSlot,         // no slot given and no programmer answered
    Units,          // the boards' values: the field is not wholly in the image as sent, the
                    // list cannot be read, or no value is left to issue
  };
  Refusal refusal = Refusal::None;
  std::string error;                  // why, when refused
  std::vector<std::string> progress;  // what was done on the way (the search for programmers)

  StationSetup setup;
  std::shared_ptr<const StationFirmware> firmware;
  std::unique_ptr<DownloadLog> log;
  std::shared_ptr<BoardUnits> units;  // with a [unit] section: its ledger is held
  std::vector<SlotSetup> slots;
};

// Resolves the options over the station file, reads and checks the firmware,
// opens the log, and takes the slots: those given, else every port of the
// table whose programmer answers "V".
StationStartup PrepareStation(const StationOptions& options);

// The exit status of a station that did not start, for both of its front ends.
int ExitStatusOf(StationStartup::Refusal refusal);

// What a station that starts says first, one line each: the firmware's
// warnings, the firmware with its SHA-256 and the log, and a write record
// that cannot be written.
std::vector<std::string> StartupSummary(const StationStartup& startup);
