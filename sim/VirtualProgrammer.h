#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/StreamDecoder.h"

class PseudoTerminal;
class SignalWatch;

// How the device behaves on the line.
struct DeviceBehaviour {
  std::string reply;  // written in one write for each "V" that comes while idle
  bool silent = false;
  std::chrono::milliseconds replyDelay{0};
  std::chrono::milliseconds idleTimeout{10000};
  std::optional<std::int64_t> hangupAfter;  // bytes; then it hangs up like a pulled cable
  int captureFd = -1;                       // every byte received is appended here
  // Slow to boot: no "V" is answered until SIGUSR1 says the programmer is
  // up; one that came before is answered then, when a host still listens.
  bool slowBoot = false;
  // Tells, as it happens, what a test or an operator may wait for.
  std::function<void(const std::string&)> note;
};

enum class SessionEnd {
  IdleTimeout,  // no byte came for the idle time
  Signal,       // SIGINT or SIGTERM
  HangUp,       // the device's own end failed
  HungUpAfter,  // the device hung up after the bytes it was told to take
  Failure,      // poll failed
};

// The programmer on a pseudo-terminal: reads the master, timestamps each
// burst, feeds the decoder and answers the identification commands it finds.
// A host may close its port and open it again (a probe, then the download):
// while no host has it open, the device waits for one, and an answer due then
// is lost, as on a real line that nobody listens to.
class VirtualProgrammer {
 public:
  VirtualProgrammer(PseudoTerminal& terminal, DeviceBehaviour behaviour);

  // Runs until the session ends: SIGINT or SIGTERM ends it, SIGUSR1 boots a
  // programmer that is slow to boot.
  SessionEnd Run(SignalWatch& signals);

  // Complete once Run has returned.
  const DecodedStream& Stream() const { return decoder_.Stream(); }
  bool Identified() const { return identified_; }
  // Things that went wrong on the device's own side (a reply not written).
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Returns false when the device's end failed.
  bool ReadBurst();
  // Reads what the host sent, or notes that no host has the port open.
  bool ServeLine(short events);
  void SendDueReplies(Clock::time_point now);
  // Takes the pending signals; true when one ends the session.
  bool TakeSignals(SignalWatch& signals);
  // Reads what the host wrote before the session ended and is not read yet.
  void TakeWhatIsLeft();
  void Tell(const std::string& text);
  void Capture(const std::uint8_t* bytes, std::size_t count);

  PseudoTerminal& terminal_;
  DeviceBehaviour behaviour_;
  StreamDecoder decoder_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastByte_ = start_;
  std::deque<Clock::time_point> repliesDue_;
  std::int64_t received_ = 0;
  bool identified_ = false;
  bool booted_ = true;
  bool hostAbsent_ = false;  // the host closed its port; none has opened it since
  std::vector<std::string> problems_;
};
