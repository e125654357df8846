/*
 * Builds the qz20-cli parser, one subcommand per command, each filling its own options struct,
 * then runs the one command that was parsed. Exit statuses come from one table: each row carries a
 * bit per command that can return it, and ExitStatusText filters the rows into the footers of the
 * main help and of each command. The top level allows extras so that an unknown command can be
 * named by this code, while each subcommand refuses them. Parsing stops early for help, version or
 * usage errors before any command runs.
 */
#include "cli/CommandLine.h"

#include <csignal>

#include "cli/CaptureCommand.h"
#include "cli/DatabaseCommand.h"
#include "cli/DownloadCommand.h"
#include "cli/InfoCommand.h"
#include "cli/LogCommand.h"
#include "cli/PortsCommand.h"
#include "cli/ServeCommand.h"
#include "cli/StationCommand.h"
#include "cli/UdevRuleCommand.h"
#include "cli/UploadCommand.h"
#include "control/ArgumentFormat.h"
#include "station/StationArguments.h"

namespace {

constexpr const char* kProgram = "qz20-cli";

// The commands an exit status can come from.
enum CommandBit : unsigned {
  kInfo = 1,
  kCapture = 2,
  kDownload = 4,
  kPorts = 8,
  kStation = 16,
  kLog = 32,
  kUdevRule = 64,
  // db and upload share this bit, so both footers list the same rows.
  kDatabase = 128,  // db, upload
  kServe = 256,
  kEveryCommand =
      kInfo | kCapture | kDownload | kPorts | kStation | kLog | kUdevRule | kDatabase | kServe,
};

// One row of the exit status help; commands is a mask of CommandBit.
struct ExitStatusLine {
  int status;
  const char* meaning;
  unsigned commands;
  const char* who;  // in the help of qz20-cli, for a meaning that is one command's
};

// Rows with the same status are kept next to each other, so that ExitStatusText prints each number
// once; a row's order here is its order in every footer.
constexpr ExitStatusLine kExitStatuses[] = {
    {kExitOk, "done", kEveryCommand, nullptr},
    {kExitOutput, "OUT.bin cannot be written", kCapture, "capture"},
    {kExitFile, "the file cannot be loaded", kInfo | kCapture | kDownload | kStation, nullptr},
    {kExitFile, "the log, or the ledger of --units, cannot be read", kLog, "log"},
    {kExitNoProgrammer, "no programmer found, or a port error", kDownload, "download"},
    {kExitNoProgrammer, "no programmer that a download would reach", kPorts, "ports --probe"},
    {kExitNoProgrammer, "no slot: no --port, no station file slots, no programmer answered",
     kStation, "station"},
    {kExitNoProgrammer, "no USB serial adapter is plugged in; no rule was printed", kUdevRule,
     "udev-rule"},
    {kExitWriteFailed, "a write to the programmer failed", kDownload, "download"},
    {kExitWriteFailed, "a write to OUT.bin failed", kCapture, "capture"},
    {kExitWriteFailed, "a slot did not send its whole stream in some round", kStation, "station"},
    {kExitRefused, "the image cannot be downloaded; nothing was sent", kCapture | kDownload,
     nullptr},
    {kExitRefused, "the field of --unit is not wholly inside an area the boards receive",
     kInfo | kCapture, nullptr},
    {kExitRefused,
     "--expect-sha256 or --strict refused the file, or the [unit] of the station file cannot be "
     "used; nothing was sent",
     kStation, "station"},
    {kExitLog,
     "the log or the ledger cannot be written, or another station holds the ledger: nothing "
     "was sent, or a board is not on record (the run's summary says which)",
     kStation, "station"},
    {kExitLog, "the log named by --log or QZ20_LOG cannot be written", kDownload, "download"},
    {kExitOutput, "the page cannot listen on the address given (in use, or not this machine's)",
     kServe, "serve"},
    {kExitFile, "the log cannot be read", kDatabase, "upload"},
    {kExitDatabase, "the central record cannot be reached, or refused (the reason is said)",
     kDatabase | kLog, nullptr},
    {kExitUsage, "wrong usage", kEveryCommand, nullptr},
    {kExitSignalBase + SIGINT, "interrupted by Ctrl-C (SIGINT); 143 by SIGTERM",
     kCapture | kDownload | kStation, nullptr},
};

constexpr const char* kEnvironment =
    "Environment: QZ20_PORTS=DEV1:DEV2:... sets the port table (COM1 is DEV1).\n";
constexpr const char* kLogEnvironment =
    "Environment: QZ20_LOG=FILE sets the download log (the default is\n"
    "  qz20/downloads.jsonl in the user's data folder).\n";
constexpr const char* kDatabaseEnvironment =
    "Environment: QZ20_DATABASE=URL names the central record (PostgreSQL, as libpq\n"
    "  takes it) when --database does not; the password comes from ~/.pgpass, a\n"
    "  service file or PGPASSWORD, as libpq looks for it.\n";
constexpr const char* kWriteRecordEnvironment =
    "Environment: QZ20_WRITE_RECORD=FILE appends, per write to a programmer, the\n"
    "  times it entered and left the system's write() (JSON lines): the proof of\n"
    "  the line's pace.\n";

// Builds the footer for one command bit, or for kEveryCommand in the main help.
std::string ExitStatusText(unsigned command) {
  std::string text = "Exit status:\n";
  int previous = -1;
  for (const ExitStatusLine& line : kExitStatuses) {
    if ((line.commands & command) == 0) continue;
    // Only rows that passed the filter set previous; in the main help the four kExitNoProgrammer
    // rows print the number once and three blank columns.
    std::string status = line.status == previous ? "" : std::to_string(line.status);
    previous = line.status;
    // Pads the number to five columns so the meanings line up.
    status.resize(5, ' ');
    // The owning command is named only in the main help; in a command's own footer it would repeat
    // the command.
    const bool named = line.who != nullptr && command == kEveryCommand;
    text += "  " + status + (named ? std::string(line.who) + ": " : "") + line.meaning + "\n";
  }
  return text;
}

// A command of 0 gets no exit-status footer, as help does; commands that call footer() again below
// replace this footer with their own text.
CLI::App* AddCommand(CLI::App& app, const char* name, const char* description, unsigned command) {
  CLI::App* added = app.add_subcommand(name, description);
  added->group("Commands");
  // Unknown arguments inside a command are parse errors; only the top level lets them through to
  // be named.
  added->allow_extras(false);
  if (command != 0) added->footer(ExitStatusText(command));
  return added;
}

void AddFirmware(CLI::App& command, std::string& firmware) {
  command.add_option("FILE.mot", firmware, "the firmware file (Motorola S-record)")
      ->required()
      ->type_name("");
}

void AddDatabaseOption(CLI::App& command, std::string& database) {
  command
      .add_option("--database", database,
                  "the central record: a libpq connection string or URI (else QZ20_DATABASE)")
      ->type_name("URL")
      ->check(NotEmpty("a connection string or URI"));
}

// --unit VALUE --config STATION: a board's own value, laid in as the station
// file's [unit] says; each needs the other.
void AddUnitOptions(CLI::App& command, std::string& unit, std::string& config, const char* what) {
  CLI::Option* value =
      command
          .add_option("--unit", unit,
                      std::string("a board's own value, laid in as the station file's [unit] "
                                  "says: ") +
                          what)
          ->type_name("VALUE")
          ->check(NotEmpty("a value"));
  CLI::Option* station = command.add_option("--config", config, "the station file, with --unit")
                             ->type_name("STATION")
                             ->check(NotEmpty("a file name"));
  // Each needs the other, so --unit or --config given alone fails parsing.
  value->needs(station);
  station->needs(value);
}

// "qz20-cli help [COMMAND]".
int ShowHelp(const CLI::App& app, const std::string& topic, std::ostream& out, std::ostream& err) {
  // With no topic the whole program's help is shown.
  if (topic.empty()) {
    out << HelpOf(app);
    return kExitOk;
  }
  // An empty filter lists every top-level command; subcommands such as db's init are not found by
  // name here.
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == topic) {
      out << HelpOf(*command);
      return kExitOk;
    }
  }
  err << kProgram << ": no command '" << topic << "'\n" << UsageHint(app);
  return kExitUsage;
}

}  // namespace

// Every option struct lives on this stack frame, and the callbacks and parsed() checks below refer
// to them after parsing.
int RunCommandLine(const std::vector<std::string>& arguments, Generico& generico, std::ostream& out,
                   std::ostream& err) {
  CLI::App app(
      "Downloads firmware from Motorola S-record files (.mot) into a modem board\n"
      "through the QZ20 programmer.\n",
      kProgram);
  SetUpArguments(app, std::string(kProgram) + " " + QZ20_VERSION);
  app.footer(std::string(kEnvironment) + kLogEnvironment + kWriteRecordEnvironment + "\n" +
             ExitStatusText(kEveryCommand));
  // At most one command; none is allowed here, so a bare run reaches the message at the end
  // instead of a parser error.
  app.require_subcommand(0, 1);
  // An unknown command is named below.
  app.allow_extras();

  InfoOptions info;
  CLI::App* infoCommand =
      AddCommand(app, "info", "show the areas of the image and what a download sends", kInfo);
  AddFirmware(*infoCommand, info.firmware);
  infoCommand->add_flag("--json", info.json, "print one JSON object");
  AddUnitOptions(*infoCommand, info.unit, info.config, "show which packets carry it");

  // The callback below captures this struct by reference, which holds because the app is parsed
  // within this function.
  CaptureOptions capture;
  CLI::App* captureCommand =
      AddCommand(app, "capture", "dry run: write the bytes a download puts on the wire", kCapture);
  AddFirmware(*captureCommand, capture.firmware);
  captureCommand
      ->add_option("-o,--output", capture.output,
                   "where the bytes go; replaced only by a whole capture")
      ->required()
      ->type_name("OUT.bin")
      ->check(NotEmpty("a file name"));
  captureCommand->add_flag("--ticks", capture.ticks, "list the bytes written in each tick");
  AddUnitOptions(*captureCommand, capture.unit, capture.config, "the stream of that one board");
  // Runs once the capture command is parsed, so an output that is the firmware file fails as a
  // validation error of --output before RunCapture stages anything.
  captureCommand->callback([&] {
    if (const std::string problem = CaptureOptionsProblem(capture); !problem.empty()) {
      throw CLI::ValidationError("--output", problem);
    }
  });

  DownloadOptions download;
  CLI::App* downloadCommand =
      AddCommand(app, "download", "find the programmer and download the file to it", kDownload);
  AddFirmware(*downloadCommand, download.firmware);
  downloadCommand
      ->add_option("--port", download.port, "the programmer's device, instead of the table")
      ->type_name("DEVICE")
      ->check(NotEmpty("a device path"));
  downloadCommand
      ->add_option("--log", download.log,
                   "the download log; required: nothing is sent when it cannot be written")
      ->type_name("FILE")
      ->check(NotEmpty("a file name"));
  AddDatabaseOption(*downloadCommand, download.database);
  // Replaces the footer AddCommand set, adding the text on the log and the environment to the same
  // exit statuses.
  downloadCommand->footer(
      "Every download gets a start and an end record in the download log. Ctrl-C stops\n"
      "the download between two writes and says how far it got.\n\n" +
      ExitStatusText(kDownload) + "\n" + kEnvironment + kLogEnvironment + kDatabaseEnvironment +
      kWriteRecordEnvironment);

  PortsOptions ports;
  CLI::App* portsCommand =
      AddCommand(app, "ports", "list the port table (COMn and its device)", kPorts);
  portsCommand->add_flag("--probe", ports.probe,
                         "ask each port for the programmer, as a download does");
  portsCommand->footer(ExitStatusText(kPorts) + "\n" + kEnvironment);

  StationOptions station;
  CLI::App* stationCommand = AddCommand(
      app, "station", "a production station: a round on every slot at once, or rounds", kStation);
  AddStationOptions(*stationCommand, station);
  stationCommand->footer(
      "Every slot sends exactly the stream of a download from the window, on its own port,\n"
      "timer and thread; a slot's failure is its own. Every board goes on record in the log\n"
      "(start and end records, JSON Lines). The result is \"sent\": the programmer never\n"
      "confirms. The first Ctrl-C lets the running round finish; a second stops at once.\n"
      "A [unit] section in the station file writes each board's own value (a serial\n"
      "number, an IMEI, a MAC) into its image, issued once from its ledger.\n\n"
      "With --repeat each line of standard input is a scanned line: the round's label, or\n"
      "with --boards per-slot the board of the next slot without one (a slot's name or #N\n"
      "picks the slot); an empty line starts the round. A slot whose board failed holds it,\n"
      "and no new board starts until it is tried again (its label again, or retry) or\n"
      "rejected (reject, or the station file's reject_code, REJECT by default).\n\n" +
      ExitStatusText(kStation) + "\n" + kEnvironment + kDatabaseEnvironment +
      kWriteRecordEnvironment);

  CLI::App* udevCommand = AddCommand(
      app, "udev-rule", "print a udev rule for the USB programmers plugged in", kUdevRule);
  LogOptions log;
  CLI::App* logCommand = AddCommand(
      app, "log", "the shift report of a download log: boards sent, rejected and held", kLog);
  logCommand->add_option("FILE", log.log, "the log; the default log when left out")
      ->type_name("")
      ->check(NotEmpty("a file name"));
  logCommand
      ->add_option("--since", log.since,
                   "only records from this time: ISO 8601 (2026-12-13T06:00, local time without "
                   "a zone; a date is its midnight), today, or a duration back from now (8h, "
                   "90m, 2d)")
      ->type_name("TIME")
      ->check(NotEmpty("a time"));
  logCommand->add_option("--until", log.until, "only records before this time (as --since)")
      ->type_name("TIME")
      ->check(NotEmpty("a time"));
  logCommand->add_flag("--all", log.all, "list every failure, not only the latest ten");
  logCommand->add_flag("--boards", log.boards,
                       "list every board label with its unit value, attempts, slots, times and "
                       "disposition");
  logCommand->add_flag("--csv", log.csv, "print the counts (or with --boards the boards) as CSV");
  logCommand->add_flag("--json", log.json, "print one JSON object");
  logCommand
      ->add_option("--database", log.database,
                   "the central record (every station's records) instead of a log")
      ->type_name("URL")
      ->check(NotEmpty("a connection string or URI"));
  logCommand->add_option("--station", log.station, "only this station's records")
      ->type_name("NAME")
      ->check(NotEmpty("a station's name"));
  logCommand
      ->add_option("--units", log.ledger,
                   "list a station's ledger of board values instead: issued, sent, failed, "
                   "unknown, and the gaps; with FILE, what the log says of each")
      ->type_name("LEDGER")
      ->check(NotEmpty("a file name"));
  logCommand->footer(ExitStatusText(kLog) + "\n" + kLogEnvironment);

  DatabaseOptions database;
  CLI::App* databaseCommand =
      AddCommand(app, "db", "set up the central record's tables, or print their SQL", kDatabase);
  // Exactly one of init or schema.
  databaseCommand->require_subcommand(1, 1);
  CLI::App* initCommand =
      databaseCommand->add_subcommand("init", "create or migrate the tables (safe to run again)");
  AddDatabaseOption(*initCommand, database.database);
  CLI::App* schemaCommand =
      databaseCommand->add_subcommand("schema", "print the SQL of the tables, connect to nothing");
  databaseCommand->footer(ExitStatusText(kDatabase) + "\n" + kDatabaseEnvironment);

  UploadOptions upload;
  CLI::App* uploadCommand = AddCommand(
      app, "upload", "upload a log's records that the central record does not hold yet", kDatabase);
  uploadCommand->add_option("LOG", upload.log, "the log; the default log when left out")
      ->type_name("")
      ->check(NotEmpty("a file name"));
  AddDatabaseOption(*uploadCommand, upload.database);
  uploadCommand->footer(
      "Records go in order, in batches; how far the upload got is kept beside the log\n"
      "(LOG.uploaded), so a later upload goes on from there, and a record the central\n"
      "record holds already is never stored twice.\n\n" +
      ExitStatusText(kDatabase) + "\n" + kLogEnvironment + kDatabaseEnvironment);

  ServeOptions serve;
  CLI::App* serveCommand = AddCommand(
      app, "serve",
      "serve the supervisor's page: every station's boards, read from the central record", kServe);
  AddDatabaseOption(*serveCommand, serve.database);
  serveCommand
      ->add_option("--listen", serve.listen,
                   "the address and port to listen on (default 127.0.0.1:8080: this machine only)")
      ->type_name("HOST:PORT")
      ->check(NotEmpty("an address and a port"));
  serveCommand->footer(
      "The page and its JSON API (/api/overview, /api/stations, /api/hours,\n"
      "/api/failures, /api/boards?label=...) read the central record on a read-only\n"
      "connection and change nothing. Ctrl-C ends it.\n\n" +
      ExitStatusText(kServe) + "\n" + kDatabaseEnvironment);

  std::string helpTopic;
  // A command bit of 0: no footer, and no row of the exit-status table names help.
  CLI::App* helpCommand = AddCommand(app, "help", "show this help, or the help of COMMAND", 0);
  helpCommand->add_option("COMMAND", helpTopic, "a command")->type_name("");

  // An early stop carries the text to print; usageError chooses kExitUsage over kExitOk.
  if (const std::optional<ParseStop> stop = ParseArguments(app, kProgram, arguments)) {
    out << stop->out;
    err << stop->err;
    return stop->usageError ? kExitUsage : kExitOk;
  }
  // Extras left over are words the parser did not recognise at the top level; only the first is
  // named.
  if (!app.remaining().empty()) {
    const std::string first = app.remaining().front();
    // A word starting with '-' is taken for an option: "--foo" gives unknown option, "flash"
    // unknown command.
    err << kProgram << ": " << (first.rfind('-', 0) == 0 ? "unknown option '" : "unknown command '")
        << first << "'\n"
        << UsageHint(app);
    return kExitUsage;
  }
  // At most one of these is parsed, so exactly one branch runs.
  if (infoCommand->parsed()) return RunInfo(info, generico, out, err);
  if (captureCommand->parsed()) return RunCapture(capture, generico, out, err);
  if (downloadCommand->parsed()) return RunDownload(download, generico, err);
  if (portsCommand->parsed()) return RunPorts(ports, out, err);
  if (stationCommand->parsed()) return RunStation(station, out, err);
  if (udevCommand->parsed()) return RunUdevRule(out, err);
  if (logCommand->parsed()) return RunLog(log, out, err);
  if (databaseCommand->parsed()) {
    // schema sets printOnly; init is the only other choice, and the cast only keeps its variable
    // from being reported as unused.
    database.printOnly = schemaCommand->parsed();
    (void)initCommand;
    return RunDatabase(database, out, err);
  }
  if (uploadCommand->parsed()) return RunUpload(upload, out, err);
  if (serveCommand->parsed()) return RunServe(serve, out, err);
  if (helpCommand->parsed()) return ShowHelp(app, helpTopic, out, err);
  // Reached only when no command, not even help, was given.
  err << kProgram << ": a command is required\n" << UsageHint(app);
  return kExitUsage;
}
