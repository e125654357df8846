/*
 * Builds one StationSetup from two sources. The station file is read first, if one is given, and a
 * read error is returned unchanged. Command-line values then replace the file's values wherever
 * they are given. The function returns either the merged setup or the first error it finds;
 * firmware is the last thing checked, because either source may supply it.
 */
#include "station/StationOptions.h"

#include <algorithm>
#include <cctype>

#include "image/Wording.h"
#include "serial/PortTable.h"

// The refusals are said to the operator who starts the station, in the
// operator's words; the options and the file's keys stay as they are.

ResolvedStation ResolveStationSetup(const StationOptions& options) {
  StationSetup setup;
  if (!options.config.empty()) {
    StationFileRead read = ReadStationFile(options.config);
    if (!read.setup) return {std::nullopt, read.error};
    setup = std::move(*read.setup);
  }
  if (!options.ports.empty()) {
    // Any --port discards every slot from the file; the command-line ports become the slots, in
    // their given order.
    setup.slotSetups.clear();
    for (const std::string& port : options.ports) {
      // Each new port is compared with SamePortDevice against every port already added, so the
      // error can name the earlier slot it clashes with.
      for (const SlotSetup& earlier : setup.slotSetups) {
        if (SamePortDevice(earlier.port, port)) {
          return {std::nullopt,
                  Phrase("StationOptions",
                         "--port %1 is the device of %2 (--port %3); each slot needs its own "
                         "programmer")
                      .Arg(port)
                      .Arg(earlier.name)
                      .Arg(earlier.port)
                      .ForOperator()};
        }
      }
      // The name comes from the slot's position, so the third port becomes "slot 3".
      // StationPrinter::Slot leaves out a name of exactly this form.
      setup.slotSetups.push_back({"slot " + std::to_string(setup.slotSetups.size() + 1), port});
    }
  }
  if (!options.firmware.empty()) setup.firmware = options.firmware;
  if (!options.expectSha256.empty()) {
    // The value is checked first and then lowered, so "ABC…" matches the lower-case hex that
    // Sha256Hex produces.
    if (!IsSha256Text(options.expectSha256)) {
      return {std::nullopt,
              Phrase("StationOptions",
                     "--expect-sha256 needs the 64 hexadecimal digits sha256sum prints")
                  .ForOperator()};
    }
    setup.expectedSha256 = options.expectSha256;
    std::transform(setup.expectedSha256.begin(), setup.expectedSha256.end(),
                   setup.expectedSha256.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  if (!options.log.empty()) setup.log = options.log;
  if (!options.database.empty()) setup.database = options.database;
  // Both flags are ORed with the file's values: the command line can switch strict or fullscreen
  // on, but never off.
  setup.strict = setup.strict || options.strict;
  setup.fullscreen = setup.fullscreen || options.fullscreen;
  // The mode changes only when --boards is given; otherwise the file's value, or the per-round
  // default, stays.
  if (!options.boards.empty()) {
    const std::optional<bool> perSlot = ParseBoardsMode(options.boards);
    if (!perSlot) {
      return {std::nullopt,
              Phrase("StationOptions", "--boards must be per-round or per-slot").ForOperator()};
    }
    setup.boardsPerSlot = *perSlot;
  }
  if (setup.firmware.empty()) {
    return {std::nullopt, Phrase("StationOptions",
                                 "no firmware: give FILE.mot, or firmware = in the station file")
                              .ForOperator()};
  }
  return {std::move(setup), {}};
}
