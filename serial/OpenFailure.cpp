#include "serial/OpenFailure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kUnplugged =
    "The device does not exist: the programmer may have been unplugged.";
constexpr const char* kNotSerial =
    "This is not a serial port: name the programmer's serial device, such as /dev/ttyUSB0.";
constexpr const char* kDialout =
    "Permission denied: add your user to the 'dialout' group "
    "(sudo usermod -aG dialout $USER), then log out and in again.";
constexpr const char* kHeld =
    "The port is held by another program (another qz20, a terminal program, "
    "ModemManager). Close it and try again.";

std::string Hint(const OpenFailureCause& cause) {
  if (!cause.holders.empty()) return kHeld;
  struct stat status {};
  if (::stat(cause.device.c_str(), &status) != 0) return errno == ENOENT ? kUnplugged : "";
  if (!S_ISCHR(status.st_mode) || cause.reason == std::strerror(ENOTTY)) return kNotSerial;
  if (!cause.permissionDenied) return {};
  return ::access(cause.device.c_str(), R_OK | W_OK) != 0 ? kDialout : kHeld;
}

}  // namespace

std::string OpenFailureDetails(const OpenFailureCause& cause) {
  std::string details = cause.device + ": ";
  if (!cause.reason.empty()) details += cause.reason;
  if (cause.reason.empty() && cause.holders.empty()) details += "cannot be opened";
  if (!cause.holders.empty()) {
    if (!cause.reason.empty()) details += "; ";
    details += "held by another program: " + DescribeHolders(cause.holders);
  }
  details += ".";
  if (const std::string hint = Hint(cause); !hint.empty()) details += "\n" + hint;
  return details;
}
