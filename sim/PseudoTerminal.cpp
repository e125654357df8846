#include "sim/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

PseudoTerminal::~PseudoTerminal() { HangUp(); }

bool PseudoTerminal::Open(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) {
    error = Reason("posix_openpt");
    return false;
  }
  char name[128];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0) {
    error = Reason("pseudo-terminal setup");
    HangUp();
    return false;
  }
  path_ = name;
  // Raw, so that no byte is translated, swallowed or echoed before the host
  // sets its own line settings. The line settings belong to the host's end;
  // asked through the master they act on it, and they outlive each open.
  termios settings{};
  if (tcgetattr(master_, &settings) != 0) {
    error = Reason("tcgetattr");
    HangUp();
    return false;
  }
  cfmakeraw(&settings);
  if (tcsetattr(master_, TCSANOW, &settings) != 0) {
    error = Reason("tcsetattr");
    HangUp();
    return false;
  }
  // A host that never reads could fill the line; the device must not block on it.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool PseudoTerminal::HostPresent() const {
  if (master_ < 0) return false;
  pollfd line{master_, 0, 0};
  return poll(&line, 1, 0) >= 0 && !(line.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void PseudoTerminal::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}
