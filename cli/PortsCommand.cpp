/*
 * Lists the port table as COMn, numbered from 1 by table position, with each device, and with
 * --probe asks each existing port whether the programmer answers. One probe is kept per table
 * entry, a default one for missing or unprobed ports, so probe i always stands for COM(i+1).
 * Verdict then replays a download's scan over those probes to give the exit status.
 */
#include "cli/PortsCommand.h"

#include <algorithm>

#include "cli/CommandLine.h"
#include "control/DownloadController.h"
#include "control/ProgrammerProbe.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"

namespace {

using Answer = ProbeAnswer::Kind;
using Probe = ProbeAnswer;

// A download passes over missing ports and ports that answer otherwise, stops
// at the programmer, and ends the program at a port it cannot open or write to.
bool StopsADownload(Answer answer) {
  return answer == Answer::CannotOpen || answer == Answer::CannotWrite;
}

// What a download on this table would come to; the exit status of --probe.
int Verdict(const std::vector<Probe>& probes, const PortTable& table, std::ostream& err) {
  // Table index 0 is COM1.
  const auto portName = [&](std::size_t index) {
    return "COM" + std::to_string(index + 1) + " (" + table.Devices()[index] + ")";
  };
  const auto programmer = std::find_if(probes.begin(), probes.end(),
                                       [](const Probe& probe) { return probe.IsProgrammer(); });
  // Only ports before the first programmer matter, since the scan stops there. Example: COM1
  // cannot be opened and the programmer is on COM3: the scan stops at COM1, kExitNoProgrammer is
  // returned, and COM3 is named as unreached.
  const auto stop = std::find_if(probes.begin(), programmer,
                                 [](const Probe& probe) { return StopsADownload(probe.kind); });
  if (stop != programmer) {
    err << "A download would stop at " << portName(stop - probes.begin()) << ": "
        << (stop->kind == Answer::CannotOpen ? "it cannot be opened"
                                             : "\"V\" could not be written to it")
        << ", and a download ends at the first port it cannot open or write to.";
    if (programmer != probes.end()) {
      err << " The programmer on " << portName(programmer - probes.begin())
          << " would not be reached.";
    }
    err << '\n';
    return kExitNoProgrammer;
  }
  if (programmer != probes.end()) return kExitOk;
  // An empty table returns kExitNoProgrammer without this line; "No serial port found." is already
  // printed.
  if (!probes.empty()) err << "No programmer answered.\n";
  return kExitNoProgrammer;
}

}  // namespace

int RunPorts(const PortsOptions& options, std::ostream& out, std::ostream& err) {
  PortTable table = PortTable::FromSystem();
  SerialPort port(table);
  std::vector<Probe> probes;
  for (std::size_t index = 0; index < table.Devices().size(); ++index) {
    const int number = static_cast<int>(index) + 1;
    const std::string name = "COM" + std::to_string(number);
    out << name << '\t' << table.Devices()[index];
    Probe probe;
    if (!table.PortExists(number)) {
      out << '\t' << probe.Describe();
    } else if (options.probe) {
      probe = ProbeForProgrammer(port, name);
      out << '\t' << probe.Describe();
    }
    // Flushed per port, so each line shows before the next, possibly slow, probe.
    out << '\n' << std::flush;
    probes.push_back(probe);
  }
  if (table.Devices().empty()) out << "No serial port found.\n";
  return options.probe ? Verdict(probes, table, err) : kExitOk;
}
