/*
 * Registers the station's command-line options on a CLI11 command, each bound straight to a field
 * of StationOptions, which CLI11 fills when the command line is parsed; the help text of each
 * option says which fallback applies when it is left out.
 */
#include "station/StationArguments.h"

#include "control/ArgumentFormat.h"

void AddStationOptions(CLI::App& command, StationOptions& options) {
  command.add_option("FILE.mot", options.firmware, "the firmware (else the station file's)")
      ->type_name("");
  command
      .add_option("--port", options.ports,
                  "a slot's programmer; once per slot, in order (else the station file's, else "
                  "every port whose programmer answers)")
      ->type_name("DEVICE")
      ->allow_extra_args(false)
      ->check(NotEmpty("a device path"));
  command.add_option("--config", options.config, "the station file")
      ->type_name("FILE")
      ->check(NotEmpty("a file name"));
  command
      .add_option("--expect-sha256", options.expectSha256,
                  "refuse a firmware file whose SHA-256 (as sha256sum prints it) differs")
      ->type_name("HEX")
      ->check(NotEmpty("the 64 hexadecimal digits sha256sum prints"));
  command.add_flag("--strict", options.strict,
                   "refuse a firmware file whose load leaves out or moves data");
  command.add_flag("--repeat", options.repeat,
                   "after each round, wait for the next: a line on standard input (Enter, or a "
                   "scanned label), or a slot's programmer plugged in again");
  command.add_option("--rounds", options.rounds, "with --repeat, stop after N rounds")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  command.add_flag("--json", options.json, "print one JSON object per event instead");
  command
      .add_option("--log", options.log, "the log of every board (else QZ20_LOG, else the default)")
      ->type_name("FILE")
      ->check(NotEmpty("a file name"));
  command
      .add_option("--database", options.database,
                  "the central record, as libpq takes it (else the station file's, else "
                  "QZ20_DATABASE)")
      ->type_name("URL")
      ->check(NotEmpty("a connection string or URI"));
  command.add_option("--board", options.board, "the label of the first round (per slot: board)")
      ->type_name("LABEL");
  command
      .add_option("--boards", options.boards,
                  "per-round (one scanned label for the round's boards) or per-slot (each "
                  "scanned label is the board of the next slot without one)")
      ->type_name("MODE")
      ->check(CLI::IsMember({"per-round", "per-slot"}));
}
