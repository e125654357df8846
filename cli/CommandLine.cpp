#include "cli/CommandLine.h"

#include "cli/CaptureCommand.h"
#include "cli/DownloadCommand.h"
#include "cli/InfoCommand.h"
#include "cli/PortsCommand.h"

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
    "  download FILE.mot [--port DEVICE]\n"
    "                           find the programmer (on DEVICE, or on the ports of the\n"
    "                           table) and download the file to it\n"
    "  ports [--probe]          list the port table (COMn and its device); --probe asks\n"
    "                           each port whether the programmer answers\n"
    "\n"
    "Environment: QZ20_PORTS=DEV1:DEV2:... sets the port table (COM1 is DEV1).\n"
    "\n"
    "Options:\n"
    "  --help                   show this help\n"
    "  --version                show the version\n"
    "\n"
    "Exit status: 0 done, 1 wrong usage or output, 2 the file cannot be loaded,\n"
    "3 no programmer found or a port error, 4 a write failed during the download,\n"
    "5 the image cannot be downloaded.\n";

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
  if (command == "download") return RunDownload(rest, generico, out, err);
  if (command == "ports") return RunPorts(rest, out, err);
  err << "qz20-cli: unknown command '" << command << "'\n" << kUsage;
  return kExitUsage;
}
