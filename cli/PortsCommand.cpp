#include "cli/PortsCommand.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleWindow.h"
#include "control/DownloadController.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"

namespace {

// Asks the port the way the download's probe does: "V", then one read.
std::string Probe(SerialPort& port, const std::string& portName) {
  if (!port.OpenPort("\\\\.\\" + portName, kLineSettings)) return "cannot be opened";
  std::string answer;
  if (port.WriteText("V") != 1) {
    answer = "\"V\" could not be written";
  } else {
    const std::string reply = port.ReadPort();
    if (reply == kIdentity) {
      answer = "programmer";
    } else if (reply.empty()) {
      answer = "no answer";
    } else {
      answer = "another device (" + std::to_string(reply.size()) + " bytes of answer)";
    }
  }
  port.ClosePort();
  return answer;
}

}  // namespace

int RunPorts(const PortsOptions& options, std::ostream& out, std::ostream& err) {
  const bool probe = options.probe;
  PortTable table = PortTable::FromSystem();
  if (table.Devices().empty()) {
    out << "No serial port found.\n";
    return kExitOk;
  }
  ConsoleWindow window(err);
  SerialPort port(window, table);
  int programmers = 0;
  for (std::size_t index = 0; index < table.Devices().size(); ++index) {
    const int number = static_cast<int>(index) + 1;
    const std::string name = "COM" + std::to_string(number);
    out << name << '\t' << table.Devices()[index];
    if (!table.PortExists(number)) {
      out << "\tmissing";
    } else if (probe) {
      const std::string answer = Probe(port, name);
      programmers += answer == "programmer";
      out << '\t' << answer;
    }
    out << '\n';
  }
  return probe && programmers == 0 ? kExitNoProgrammer : kExitOk;
}
