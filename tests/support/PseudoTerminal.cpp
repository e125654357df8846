/*
 * Opens a pseudo-terminal master and makes its device side openable. It writes bytes to the master
 * in full, reads with a quiet-time bound, and closes it on hang-up or destruction.
 */
#include "tests/support/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>
#include <stdexcept>

PseudoTerminal::PseudoTerminal() {
  // O_NOCTTY keeps it from becoming this process's controlling terminal. grantpt and unlockpt must
  // succeed before the device side can be opened.
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("cannot create a pseudo-terminal");
  }
  devicePath_ = ptsname(master_);
}

PseudoTerminal::~PseudoTerminal() { HangUp(); }

void PseudoTerminal::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
    // Partial writes are resumed, and a write of nothing or an error throws.
    if (n <= 0) throw std::runtime_error("cannot write to the pseudo-terminal");
    sent += static_cast<std::size_t>(n);
  }
}

std::string PseudoTerminal::Receive(std::size_t count, int quietMs) {
  std::string received;
  char buffer[4096];
  while (received.size() < count) {
    pollfd ready{master_, POLLIN, 0};
    // quietMs applies to each wait, so a steady trickle can run long. One read may take up to 4096
    // bytes, which can be more than count.
    if (::poll(&ready, 1, quietMs) <= 0 || !(ready.revents & POLLIN)) break;
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  return received;
}

void PseudoTerminal::HangUp() {
  // A second close does nothing, since master_ is then -1.
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}
