/*
 * Checks a station before its first round, in order: the options, the central database address,
 * that the log is not the firmware, the firmware itself, the log's opening, that the unit ledger
 * is separate from both, the board units, and then the slots. The slots are either given or found
 * by probing every port. The first failure sets a refusal kind and its reason and ends the checks.
 * ExitStatusOf maps that kind to the process's exit status. StartupSummary words the opening lines
 * of a startup that was not refused.
 */
#include "station/StationStartup.h"

#include <QCoreApplication>
#include <cstdio>

#include "central/Database.h"
#include "control/ExitStatus.h"
#include "control/ProgrammerProbe.h"
#include "log/FileIdentity.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"
#include "serial/WriteRecord.h"

namespace {

// A line for the operator, in the language of the program that says it: the
// station window installs one, the command line's station none.
QString Say(const char* english) { return QCoreApplication::translate("StationStartup", english); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Probes each device of the port table under its COM name. Each probed port gets one progress
// line. Each port whose answer is a programmer becomes a slot, numbered in table order among
// programmers only: if the second and fourth ports answer, they become "slot 1" and "slot 2".
std::vector<SlotSetup> FindProgrammers(std::vector<std::string>& progress) {
  PortTable table = PortTable::FromSystem();
  SerialPort port(table);
  std::vector<SlotSetup> slots;
  for (std::size_t index = 0; index < table.Devices().size(); ++index) {
    // Port numbers start at 1. Table index 2 is checked and probed as COM3.
    if (!table.PortExists(static_cast<int>(index) + 1)) continue;
    const ProbeAnswer answer = ProbeForProgrammer(port, "COM" + std::to_string(index + 1));
    progress.push_back(table.Devices()[index] + ": " + answer.Describe(OperatorWording()));
    if (answer.IsProgrammer()) {
      slots.push_back({"slot " + std::to_string(slots.size() + 1), table.Devices()[index]});
    }
  }
  return slots;
}

}  // namespace

StationStartup PrepareStation(const StationOptions& options) {
  using Refusal = StationStartup::Refusal;
  StationStartup startup;
  // Moves startup out as the result, so each caller returns at once and never touches startup
  // afterwards.
  const auto refuse = [&](Refusal refusal, std::string error) {
    startup.refusal = refusal;
    startup.error = std::move(error);
    return std::move(startup);
  };

  ResolvedStation resolved = ResolveStationSetup(options);
  if (!resolved.setup) return refuse(Refusal::Options, resolved.error);
  startup.setup = std::move(*resolved.setup);
  // The central record is optional, but an address that cannot be read is a
  // mistake to tell before the first board, not after a shift.
  startup.setup.database = ChosenDatabase(startup.setup.database);
  if (!startup.setup.database.empty()) {
    if (const std::optional<std::string> problem = AddressProblem(startup.setup.database)) {
      return refuse(Refusal::Options, *problem);
    }
  }
  const StationSetup& setup = startup.setup;
  const std::string logPath = setup.log.empty() ? DefaultLogPath() : setup.log;
  // Checked before the firmware is read or the log opened.
  if (const std::optional<std::string> problem = LogIsFirmware(logPath, setup.firmware)) {
    return refuse(Refusal::Options, *problem);
  }

  FirmwareRead read = ReadStationFirmware(setup.firmware, setup.expectedSha256, setup.strict);
  if (!read.firmware) {
    // Only an unreadable file counts as Firmware. Every other firmware refusal counts as
    // WrongFirmware, so the two get different exit statuses.
    return refuse(
        read.refusal == FirmwareRefusal::Unreadable ? Refusal::Firmware : Refusal::WrongFirmware,
        read.error);
  }
  // Held as shared and const, so that everything that keeps the firmware shares this one copy.
  startup.firmware = std::make_shared<const StationFirmware>(std::move(*read.firmware));

  // A line must not flash boards it cannot trace.
  LogOpening opening = DownloadLog::Open(logPath);
  if (!opening.log) {
    return refuse(Refusal::Log,
                  Say(QT_TRANSLATE_NOOP("StationStartup",
                                        "%1; the station does not flash boards it cannot put on "
                                        "record: give a log that can be written with --log FILE"))
                      .arg(Q(opening.failure))
                      .toStdString());
  }
  startup.log = std::move(opening.log);

  if (setup.unit) {
    // The ledger is the proof that no value went to two boards: it is no
    // other file of the station's.
    for (const std::string& other : {logPath, setup.firmware}) {
      // Both comparisons come before BoardUnits::Open.
      if (SameFile(setup.unit->ledger, other)) {
        const QString refusal =
            other == logPath
                ? Say(QT_TRANSLATE_NOOP("StationStartup",
                                        "[unit]: the ledger %1 is the log; give it a file of its "
                                        "own"))
                : Say(QT_TRANSLATE_NOOP("StationStartup",
                                        "[unit]: the ledger %1 is the firmware; give it a file of "
                                        "its own"));
        return refuse(Refusal::Options, refusal.arg(Q(setup.unit->ledger)).toStdString());
      }
    }
    // Opened against the firmware's image.
    BoardUnits::Opening units = BoardUnits::Open(*setup.unit, startup.firmware->image);
    if (!units.units) {
      // A ledger refusal counts as Log, so it exits like a log that cannot be written. Every other
      // refusal from the units counts as Units.
      return refuse(
          units.refusal == BoardUnits::Opening::Refusal::Ledger ? Refusal::Log : Refusal::Units,
          units.error);
    }
    startup.units = std::move(units.units);
  }

  // Slots given in the setup are taken as they are. Ports are probed only when none are given.
  startup.slots = setup.slotSetups;
  if (startup.slots.empty()) {
    startup.progress.push_back(
        Say(QT_TRANSLATE_NOOP("StationStartup",
                              "Looking for programmers on the ports of the table:"))
            .toStdString());
    // Progress lines from the search stay in startup, including when the search finds nothing and
    // the station is refused.
    startup.slots = FindProgrammers(startup.progress);
    if (startup.slots.empty()) {
      return refuse(Refusal::NoSlot,
                    Say(QT_TRANSLATE_NOOP("StationStartup",
                                          "no programmer answered on any port of the table"))
                        .toStdString());
    }
  }
  return startup;
}

int ExitStatusOf(StationStartup::Refusal refusal) {
  using Refusal = StationStartup::Refusal;
  // NoSlot breaks out to the final return. Any value outside the listed cases also ends there,
  // with kExitNoProgrammer.
  switch (refusal) {
    case Refusal::None:
      return kExitOk;
    case Refusal::Options:
      return kExitUsage;
    case Refusal::Firmware:
      return kExitFile;
    case Refusal::WrongFirmware:
    case Refusal::Units:
      return kExitRefused;
    case Refusal::Log:
      return kExitLog;
    case Refusal::NoSlot:
      break;
  }
  return kExitNoProgrammer;
}

// Reads firmware and log without checking them, so it needs a startup that PrepareStation did not
// refuse.
std::vector<std::string> StartupSummary(const StationStartup& startup) {
  std::vector<std::string> lines;
  const std::string warning = Say(QT_TRANSLATE_NOOP("StationStartup", "Warning:")).toStdString();
  for (const std::string& said : startup.firmware->warnings) lines.push_back(warning + " " + said);
  lines.push_back(
      Say(QT_TRANSLATE_NOOP("StationStartup", "Firmware %1, SHA-256 %2; log %3"))
          .arg(Q(startup.firmware->path), Q(startup.firmware->sha256), Q(startup.log->Path()))
          .toStdString());
  if (startup.units) {
    const UnitSetup& unit = startup.units->Setup();
    // The buffer holds "0x", at most 16 hex digits and the terminator. The address is padded to at
    // least six digits: 0x1234 prints as "0x001234".
    char address[24];
    std::snprintf(address, sizeof address, "0x%06llX",
                  static_cast<unsigned long long>(unit.address));
    // The station file's own words (the format, the source, on_fail) stay as
    // they are written there.
    QString source = Q(SourceName(unit.source));
    // Only the counter and list sources get wording with their parameters; any other source keeps
    // its name from SourceName.
    if (unit.source == UnitSetup::Source::Counter) {
      source = Say(QT_TRANSLATE_NOOP("StationStartup", "counter from %1 by %2"))
                   .arg(Q(std::to_string(unit.first)), Q(std::to_string(unit.step)));
    } else if (unit.source == UnitSetup::Source::List) {
      source = Say(QT_TRANSLATE_NOOP("StationStartup", "list %1")).arg(Q(unit.list));
    }
    lines.push_back(Say(QT_TRANSLATE_NOOP("StationStartup",
                                          "Board values: %1 at %2, %3, on_fail %4; ledger %5"))
                        .arg(Q(unit.format.Name()), Q(address), source, Q(OnFailName(unit.onFail)),
                             Q(startup.units->LedgerPath()))
                        .toStdString());
  }
  // An empty problem means no warning line.
  if (const std::string problem = WriteRecord::EnvironmentProblem(); !problem.empty()) {
    lines.push_back(warning + " " + problem + ".");
  }
  return lines;
}
