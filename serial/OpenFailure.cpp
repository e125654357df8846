/*
 * Builds the operator's message for a port that would not open: an account of the device, the
 * system's reason and any holders, then on its own line at most one hint. Hint picks it by
 * checking, in order, for holders, whether the device exists, whether it is a character device,
 * and whether access was refused.
 */
#include "serial/OpenFailure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

Phrase Unplugged() {
  return Phrase("OpenFailure",
                "The device does not exist: the programmer may have been unplugged.");
}
Phrase NotSerial() {
  return Phrase("OpenFailure",
                "This is not a serial port: name the programmer's serial device, such as "
                "/dev/ttyUSB0.");
}
Phrase Dialout() {
  return Phrase("OpenFailure",
                "Permission denied: add your user to the 'dialout' group (sudo usermod -aG "
                "dialout $USER), then log out and in again.");
}
Phrase Held() {
  return Phrase("OpenFailure",
                "The port is held by another program (another qz20, a terminal program, "
                "ModemManager). Close it and try again.");
}

Phrase Hint(const OpenFailureCause& cause) {
  if (!cause.holders.empty()) return Held();
  struct stat status {};
  // A stat failure other than ENOENT gives no hint at all.
  if (::stat(cause.device.c_str(), &status) != 0) return errno == ENOENT ? Unplugged() : Phrase();
  if (!S_ISCHR(status.st_mode) || cause.reason == std::strerror(ENOTTY)) return NotSerial();
  if (!cause.permissionDenied) return {};
  // When access was refused yet the process may read and write the device, the refusal is taken as
  // the port being held.
  return ::access(cause.device.c_str(), R_OK | W_OK) != 0 ? Dialout() : Held();
}

Phrase Account(const OpenFailureCause& cause) {
  if (cause.holders.empty()) {
    if (cause.reason.empty())
      return Phrase("OpenFailure", "%1: cannot be opened.").Arg(cause.device);
    return Phrase::Joined("%1: %2.").Arg(cause.device).Arg(cause.reason);
  }
  if (cause.reason.empty()) {
    return Phrase("OpenFailure", "%1: held by another program: %2.")
        .Arg(cause.device)
        .Arg(DescribeHolders(cause.holders));
  }
  return Phrase("OpenFailure", "%1: %2; held by another program: %3.")
      .Arg(cause.device)
      .Arg(cause.reason)
      .Arg(DescribeHolders(cause.holders));
}

}  // namespace

Phrase OpenFailureDetails(const OpenFailureCause& cause) {
  Phrase hint = Hint(cause);
  if (hint.Empty()) return Account(cause);
  return Phrase::Joined("%1\n%2").Arg(Account(cause)).Arg(std::move(hint));
}
