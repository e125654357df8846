/*
 * Parses qz20-station's command line into a StationWindowCommand. It takes the station options
 * shared with qz20-cli station, rewrites their descriptions for the window, and adds --fullscreen
 * and --language. The keys, exit statuses and environment are explained in the help footer. When
 * parsing stops, for help, the version or a usage error, the command carries the text to print and
 * the status to return. LineStationFile gives the default station file, which the environment can
 * override.
 */
#include "stationui/StationWindowArguments.h"

#include <cstdlib>

#include "control/ArgumentFormat.h"
#include "control/ExitStatus.h"
#include "control/Language.h"
#include "station/StationArguments.h"

namespace {

constexpr const char* kProgram = "qz20-station";

// QZ20_STATION_FILE is spliced in by adjacent-literal concatenation, so it must expand to a string
// literal.
constexpr const char* kFooter =
    "Keys: Space (on an empty scan field), Return and F5 press Start; a scanned label\n"
    "followed by Return labels the round (\"board\" in the log) and starts it, or with\n"
    "--boards per-slot goes to the next slot without a board (a slot's name or #N picks\n"
    "the slot; Escape takes the last one back). A slot whose board failed holds it, and\n"
    "no new board starts until it is retried (rescanned, or the tile's Retry) or\n"
    "rejected (the tile's Reject, F8, or the reject code scanned). Tab reaches the\n"
    "Retry and Reject buttons, Escape goes back to the scan field.\n"
    "Closing the window while a round runs asks first; SIGINT or SIGTERM closes it once\n"
    "the round has ended, a second one stops the round at once.\n"
    "\n"
    "Exit status:\n"
    "  0    every slot of every round sent its whole stream\n"
    "  2    the file cannot be loaded\n"
    "  3    no slot: no --port, no station file slots, no programmer answered\n"
    "  4    a slot did not send its whole stream in some round\n"
    "  5    --expect-sha256 or --strict refused the file; nothing was sent\n"
    "  6    the log cannot be written: nothing was sent, or a board is not on\n"
    "       record (said on standard error)\n"
    "  64   wrong usage\n"
    "  130  a round stopped at once by a second Ctrl-C (SIGINT); 143 by SIGTERM\n"
    "\n"
    "Without FILE.mot and --config it uses the line's station file, " QZ20_STATION_FILE
    ", when it\n"
    "exists (QZ20_STATION_FILE=FILE names another); only else does it ask for one.\n"
    "\n"
    "Environment: QZ20_PORTS=DEV1:DEV2:... sets the port table; QZ20_LOG the log;\n"
    "QZ20_WRITE_RECORD=FILE appends each write's entry into and return from write()\n"
    "(JSON lines), the proof of the line's pace. LANG (or LC_ALL, LC_MESSAGES)\n"
    "chooses the language of the window: it_IT.UTF-8 gives Italian.\n";

}  // namespace

StationWindowCommand ReadStationWindowArguments(const std::vector<std::string>& arguments) {
  StationWindowCommand command;
  CLI::App app(
      "The station window: one round flashes every slot's board at once, every board on\n"
      "record in the log. The same options and station file as qz20-cli station.\n",
      kProgram);
  SetUpArguments(app, std::string(kProgram) + " " + QZ20_VERSION);
  // With extras disallowed, any argument no option takes is a usage error.
  app.allow_extras(false);
  AddStationOptions(app, command.options);
  // What the terminal's options mean in a window.
  app.get_option("--repeat")
      ->description("also start a slot alone when its programmer is plugged in again");
  app.get_option("--rounds")->description("offer Start for N rounds, then no more");
  app.get_option("--json")->description("also print one JSON object per event on standard output");
  app.get_option("--board")->description("the label of the first round");
  app.add_flag("--fullscreen", command.options.fullscreen,
               "fill the screen (as fullscreen = yes in the station file)");
  app.add_option("--language", command.language,
                 "the window's language, it or en (else the system's locale)")
      ->type_name("LANG")
      ->check(CLI::IsMember({kLanguages[0], kLanguages[1]}));
  app.footer(kFooter);

  // The options already parsed stay in command, but the caller prints out and err and returns
  // status without using them.
  if (const std::optional<ParseStop> stop = ParseArguments(app, kProgram, arguments)) {
    command.stop = true;
    command.status = stop->usageError ? kExitUsage : kExitOk;
    command.out = stop->out;
    command.err = stop->err;
  }
  return command;
}

// An unset or empty variable falls back to the built-in path. For example, QZ20_STATION_FILE=
// (empty) gives the built-in path.
std::string LineStationFile() {
  const char* chosen = std::getenv("QZ20_STATION_FILE");
  return chosen != nullptr && *chosen != '\0' ? chosen : QZ20_STATION_FILE;
}
