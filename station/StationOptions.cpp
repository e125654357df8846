#include "station/StationOptions.h"

#include <algorithm>
#include <cctype>

#include "serial/PortTable.h"

ResolvedStation ResolveStationSetup(const StationOptions& options) {
  StationSetup setup;
  if (!options.config.empty()) {
    StationFileRead read = ReadStationFile(options.config);
    if (!read.setup) return {std::nullopt, read.error};
    setup = std::move(*read.setup);
  }
  if (!options.ports.empty()) {
    setup.slotSetups.clear();
    for (const std::string& port : options.ports) {
      for (const SlotSetup& earlier : setup.slotSetups) {
        if (SamePortDevice(earlier.port, port)) {
          return {std::nullopt, "--port " + port + " is the device of " + earlier.name +
                                    " (--port " + earlier.port +
                                    "); each slot needs its own programmer"};
        }
      }
      setup.slotSetups.push_back({"slot " + std::to_string(setup.slotSetups.size() + 1), port});
    }
  }
  if (!options.firmware.empty()) setup.firmware = options.firmware;
  if (!options.expectSha256.empty()) {
    if (!IsSha256Text(options.expectSha256)) {
      return {std::nullopt, "--expect-sha256 needs the 64 hexadecimal digits sha256sum prints"};
    }
    setup.expectedSha256 = options.expectSha256;
    std::transform(setup.expectedSha256.begin(), setup.expectedSha256.end(),
                   setup.expectedSha256.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  if (!options.log.empty()) setup.log = options.log;
  if (!options.database.empty()) setup.database = options.database;
  setup.strict = setup.strict || options.strict;
  setup.fullscreen = setup.fullscreen || options.fullscreen;
  if (!options.boards.empty()) {
    const std::optional<bool> perSlot = ParseBoardsMode(options.boards);
    if (!perSlot) return {std::nullopt, "--boards must be per-round or per-slot"};
    setup.boardsPerSlot = *perSlot;
  }
  if (setup.firmware.empty()) {
    return {std::nullopt, "no firmware: give FILE.mot, or firmware = in the station file"};
  }
  return {std::move(setup), {}};
}
