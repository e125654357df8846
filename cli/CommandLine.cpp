#include "cli/CommandLine.h"

#include "cli/CaptureCommand.h"
#include "cli/InfoCommand.h"

namespace {

constexpr const char* kUsage =
    "Usage: qz20-cli COMMAND [OPTIONS]\n"
    "\n"
    "Downloads firmware from Motorola S-record files (.mot) into a modem board\n"
    "through the QZ20 programmer.\n"
    "\n"
    "Commands:\n"
    "  info FILE.mot [--json]   show the areas of the image and what a download sends\n"
    "  capture FILE.mot -o OUT.bin [--ticks]\n"
    "                           dry run: write to OUT.bin exactly the bytes a download\n"
    "                           puts on the wire; --ticks lists the bytes of each tick\n"
    "\n"
    "Options:\n"
    "  --help                   show this help\n"
    "  --version                show the version\n"
    "\n"
    "Exit status: 0 done, 1 wrong usage or output, 2 the file cannot be loaded,\n"
    "4 a write failed, 5 the image cannot be downloaded.\n";

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, Generico& generico, std::ostream& out,
                   std::ostream& err) {
  if (arguments.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string& command = arguments.front();
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage;
    return kExitOk;
  }
  if (command == "--version") {
    out << "qz20-cli " << QZ20_VERSION << '\n';
    return kExitOk;
  }
  if (command == "info") return RunInfo(rest, generico, out, err);
  if (command == "capture") return RunCapture(rest, generico, out, err);
  err << "qz20-cli: unknown command '" << command << "'\n" << kUsage;
  return kExitUsage;
}
