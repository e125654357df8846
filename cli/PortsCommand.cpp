#include "cli/PortsCommand.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "cli/CommandLine.h"
#include "control/DownloadController.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"

namespace {

enum class Answer { Missing, Programmer, NoAnswer, OtherDevice, CannotOpen, CannotWrite };

struct Probe {
  Answer answer = Answer::Missing;
  std::size_t replyBytes = 0;
  std::string reason;  // why the port cannot be opened
};

// Asks the port the way the download's probe does: "V" on one tick, and on the
// next, kProbeInterval later, one read. So a programmer that answers late is
// found here exactly when a download would find it.
Probe ProbePort(SerialPort& port, const std::string& portName) {
  if (!port.OpenPort("\\\\.\\" + portName, kLineSettings)) {
    return {Answer::CannotOpen, 0, port.LastOpenFailure().details};
  }
  const auto nextTick =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeInterval);
  Probe probe{Answer::CannotWrite, 0, {}};
  if (port.WriteText("V") == 1) {
    std::this_thread::sleep_until(nextTick);
    const std::string reply = port.ReadPort();
    probe.replyBytes = reply.size();
    probe.answer = reply == kIdentity ? Answer::Programmer
                   : reply.empty()    ? Answer::NoAnswer
                                      : Answer::OtherDevice;
  }
  port.ClosePort();
  return probe;
}

std::string Describe(const Probe& probe) {
  switch (probe.answer) {
    case Answer::Missing:
      return "missing";
    case Answer::Programmer:
      return "programmer";
    case Answer::NoAnswer:
      return "no answer";
    case Answer::OtherDevice:
      return "another device (" + std::to_string(probe.replyBytes) + " bytes of answer)";
    case Answer::CannotOpen:
      return "cannot be opened: " + probe.reason;
    case Answer::CannotWrite:
      break;
  }
  return "\"V\" could not be written";
}

// A download passes over missing ports and ports that answer otherwise, stops
// at the programmer, and ends the program at a port it cannot open or write to.
bool StopsADownload(Answer answer) {
  return answer == Answer::CannotOpen || answer == Answer::CannotWrite;
}

// What a download on this table would come to; the exit status of --probe.
int Verdict(const std::vector<Probe>& probes, const PortTable& table, std::ostream& err) {
  const auto portName = [&](std::size_t index) {
    return "COM" + std::to_string(index + 1) + " (" + table.Devices()[index] + ")";
  };
  const auto programmer = std::find_if(probes.begin(), probes.end(), [](const Probe& probe) {
    return probe.answer == Answer::Programmer;
  });
  const auto stop = std::find_if(probes.begin(), programmer,
                                 [](const Probe& probe) { return StopsADownload(probe.answer); });
  if (stop != programmer) {
    err << "A download would stop at " << portName(stop - probes.begin()) << ": "
        << (stop->answer == Answer::CannotOpen ? "it cannot be opened"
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
      out << '\t' << Describe(probe);
    } else if (options.probe) {
      probe = ProbePort(port, name);
      out << '\t' << Describe(probe);
    }
    out << '\n' << std::flush;
    probes.push_back(probe);
  }
  if (table.Devices().empty()) out << "No serial port found.\n";
  return options.probe ? Verdict(probes, table, err) : kExitOk;
}
