#include "cli/UdevRuleCommand.h"

#include "cli/CommandLine.h"
#include "station/UdevRule.h"

int RunUdevRule(std::ostream& out, std::ostream& err) {
  const std::optional<std::string> rule = MakeUdevRule(PluggedUsbSerialPorts());
  if (!rule) {
    // A setup script must not install an empty rule as if it were done.
    err << "qz20-cli udev-rule: no USB serial adapter is plugged in, so no rule was printed. "
           "Plug the programmers in and run again.\n";
    return kExitNoProgrammer;
  }
  out << *rule;
  return kExitOk;
}
