#include "sim/PseudoTerminal.h"

#include <fcntl.h>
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
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    error = Reason(("open " + path_).c_str());
    HangUp();
    return false;
  }
  // Raw, so that no byte is translated, swallowed or echoed before the host
  // sets its own line settings (the line settings are shared by every open).
  termios settings{};
  if (tcgetattr(slave_, &settings) != 0) {
    error = Reason("tcgetattr");
    HangUp();
    return false;
  }
  cfmakeraw(&settings);
  if (tcsetattr(slave_, TCSANOW, &settings) != 0) {
    error = Reason("tcsetattr");
    HangUp();
    return false;
  }
  // A host that never reads could fill the line; the device must not block on it.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

void PseudoTerminal::HangUp() {
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  master_ = -1;
  slave_ = -1;
}
