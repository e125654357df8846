#include "cli/UdevRuleCommand.h"

#include "cli/CommandLine.h"
#include "station/UdevRule.h"

int RunUdevRule(std::ostream& out) {
  out << MakeUdevRule(PluggedUsbSerialPorts());
  return kExitOk;
}
