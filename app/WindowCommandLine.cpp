/*
 * Reads the window's own options before Qt sees the command line. A help or version request yields
 * text to print. A --language value is checked against kLanguages, and a usage message is filled
 * in when the value is missing or not listed.
 */
#include "app/WindowCommandLine.h"

#include <algorithm>
#include <iterator>

#include "control/Language.h"

namespace {

constexpr const char* kHelp =
    "The operator's window: finds the QZ20 programmer on the serial ports, loads a\n"
    "Motorola S-record file (.mot) and downloads it into the modem board.\n"
    "\n"
    "Usage: qz20 [OPTIONS]\n"
    "\n"
    "Options:\n"
    "  -h,--help                 show this help and exit\n"
    "  --version                 show the version and exit\n"
    "  --language LANG           the language of the window's details and boxes, it\n"
    "                            or en (else the system's locale: it_IT.UTF-8 gives\n"
    "                            Italian); the window's own Italian words stay\n"
    "\n"
    "Qt's own options (such as -platform NAME) are taken as by any Qt program.\n"
    "\n"
    "Environment:\n"
    "  QZ20_PORTS=DEV1:DEV2:...  sets the port table (COM1 is DEV1)\n"
    "  QZ20_LOG=FILE             the log of every download\n"
    "                            (else ~/.local/share/qz20/downloads.jsonl)\n"
    "  QZ20_WRITE_RECORD=FILE    appends each write's entry into and return from\n"
    "                            write() (JSON lines): the proof of the line's pace\n"
    "\n"
    "Exit status:\n"
    "  0    closed with EXIT or by the window manager\n"
    "  3    no programmer reached: a port failed, or no port answered \"V\"\n"
    "  64   wrong usage: --language without it or en\n";

}  // namespace

// Arguments are scanned in order and the first match wins. For example, "--version --help" prints
// the version. Qt options such as -platform pass through untouched.
std::optional<std::string> WindowHelpOrVersion(const std::vector<std::string_view>& arguments) {
  for (std::string_view argument : arguments) {
    if (argument == "--help" || argument == "-h") return kHelp;
    if (argument == "--version") return std::string("qz20 ") + QZ20_VERSION + "\n";
  }
  return std::nullopt;
}

std::string WindowLanguage(const std::vector<std::string_view>& arguments,
                           std::string& usageError) {
  std::string language;
  bool given = false;
  for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
    if (*argument == "--language") {
      given = true;
      // Pre-incrementing the loop's iterator consumes the value, so "--language --help" takes
      // "--help" as the language. At the end of the list the value becomes empty and is left to
      // the check below. A later occurrence replaces an earlier one: "--language it --language en"
      // gives "en".
      language = std::next(argument) != arguments.end() ? std::string(*++argument) : "";
    } else if (argument->starts_with("--language=")) {
      given = true;
      language = std::string(argument->substr(std::string_view("--language=").size()));
    }
  }
  // The check runs only when the option appeared. Without the option the result is empty, meaning
  // the system's locale, and usageError is left untouched.
  if (given &&
      std::find(std::begin(kLanguages), std::end(kLanguages), language) == std::end(kLanguages)) {
    usageError = "qz20: --language: it or en, not '" + language +
                 "'\nUsage: qz20 [OPTIONS]\nRun with --help for more information.\n";
    // An empty result means either the locale or a usage error, so callers must test usageError
    // rather than the returned string.
    return {};
  }
  return language;
}
