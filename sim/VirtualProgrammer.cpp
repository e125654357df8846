#include "sim/VirtualProgrammer.h"

#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "prepare/ProgrammerProfile.h"
#include "sim/PseudoTerminal.h"
#include "sim/SignalWatch.h"

namespace {
constexpr std::size_t kReadSize = 4096;
constexpr std::size_t kMaxProblems = 20;
// How often the device looks for a host while none has the port open.
constexpr std::chrono::milliseconds kHostLookInterval{5};
}  // namespace

VirtualProgrammer::VirtualProgrammer(PseudoTerminal& terminal, DeviceBehaviour behaviour)
    : terminal_(terminal), behaviour_(std::move(behaviour)), booted_(!behaviour_.slowBoot) {}

SessionEnd VirtualProgrammer::Run(SignalWatch& signals) {
  // A device takes its bytes off the line as they come, however busy the host
  // machine is: where the system allows it, the device runs ahead of every
  // ordinary process, so that the arrival times it observes stay close to
  // when the writes came. They stay an observation: the pseudo-terminal's own
  // kernel worker hands the bytes over late by a delay nothing bounds, so no
  // verdict rests on them. It only ever waits in poll, so it never holds a
  // processor.
  sched_param realTime{};
  realTime.sched_priority = 1;
  sched_setscheduler(0, SCHED_FIFO, &realTime);

  SessionEnd end = SessionEnd::IdleTimeout;
  for (;;) {
    const Clock::time_point now = Clock::now();
    SendDueReplies(now);
    // Answers held until the programmer boots keep no session alive.
    const bool answering = booted_ && !repliesDue_.empty();
    Clock::time_point wakeAt = lastByte_ + behaviour_.idleTimeout;
    if (!answering && now >= wakeAt) break;
    if (answering) wakeAt = std::min(wakeAt, repliesDue_.front());
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
    // A hung-up master is always ready, so while no host has the port open it
    // is not watched but looked at again shortly.
    if (hostAbsent_) wait = std::min(wait, kHostLookInterval);

    pollfd watched[2] = {{hostAbsent_ ? -1 : terminal_.Master(), POLLIN, 0},
                         {signals.Fd(), POLLIN, 0}};
    const int ready =
        poll(watched, 2, static_cast<int>(std::clamp<long long>(wait.count(), 0, 60000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      problems_.push_back(std::string("poll: ") + std::strerror(errno));
      end = SessionEnd::Failure;
      break;
    }
    if ((watched[1].revents & POLLIN) && TakeSignals(signals)) {
      TakeWhatIsLeft();
      end = SessionEnd::Signal;
      break;
    }
    if (!ServeLine(watched[0].revents)) {
      end = SessionEnd::HangUp;
      break;
    }
    if (behaviour_.hangupAfter && received_ >= *behaviour_.hangupAfter) {
      terminal_.HangUp();
      end = SessionEnd::HungUpAfter;
      break;
    }
  }
  decoder_.Finish();
  return end;
}

bool VirtualProgrammer::ServeLine(short events) {
  if (hostAbsent_) {
    pollfd line{terminal_.Master(), POLLIN, 0};
    if (poll(&line, 1, 0) < 0) return errno == EINTR;
    events = line.revents;
  }
  // The bytes a host wrote before it closed its port are still read.
  if (events & (POLLIN | POLLERR)) return ReadBurst();
  hostAbsent_ = (events & POLLHUP) != 0;
  return true;
}

bool VirtualProgrammer::ReadBurst() {
  std::uint8_t buffer[kReadSize];
  std::size_t wanted = sizeof buffer;
  // Exactly the bytes the device takes before it hangs up, not a burst more.
  if (behaviour_.hangupAfter) {
    wanted = std::min<std::size_t>(wanted,
                                   static_cast<std::size_t>(*behaviour_.hangupAfter - received_));
  }
  const ssize_t count = read(terminal_.Master(), buffer, wanted);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  // EIO: the host has closed its port, and may open it again.
  hostAbsent_ = count < 0 && errno == EIO;
  if (hostAbsent_) return true;
  if (count <= 0) return false;

  const Clock::time_point now = Clock::now();
  lastByte_ = now;
  received_ += count;
  Capture(buffer, static_cast<std::size_t>(count));
  const auto arrival = std::chrono::duration_cast<Timestamp>(now - start_);
  const int commands = decoder_.Feed({buffer, static_cast<std::size_t>(count)}, arrival);
  if (!behaviour_.silent) {
    for (int i = 0; i < commands; ++i) repliesDue_.push_back(now + behaviour_.replyDelay);
  }
  SendDueReplies(now);
  return true;
}

void VirtualProgrammer::TakeWhatIsLeft() {
  // Every byte the host wrote before the session was ended is on the line:
  // a busy machine may not have let the device read it yet. A read of the
  // master first moves what the pseudo-terminal still holds, so reading until
  // nothing comes takes them all.
  for (;;) {
    if (behaviour_.hangupAfter && received_ >= *behaviour_.hangupAfter) return;
    const std::int64_t before = received_;
    if (!ReadBurst() || received_ == before) return;
  }
}

bool VirtualProgrammer::TakeSignals(SignalWatch& signals) {
  bool end = false;
  for (int signal = signals.Take(); signal != 0; signal = signals.Take()) {
    if (signal != SIGUSR1) {
      end = true;
    } else if (!booted_) {
      booted_ = true;
      Tell("booted");
    }
  }
  return end;
}

void VirtualProgrammer::SendDueReplies(Clock::time_point now) {
  while (booted_ && !repliesDue_.empty() && repliesDue_.front() <= now) {
    repliesDue_.pop_front();
    const std::string& reply = behaviour_.reply;
    if (reply.empty()) continue;
    // Nobody listens: the answer is lost, and not kept for the next opener.
    if (!terminal_.HostPresent()) {
      Tell("an answer to \"V\" was lost: no host had the port open");
      continue;
    }
    // One write: the host reads the answer as one burst.
    const ssize_t written = write(terminal_.Master(), reply.data(), reply.size());
    if (written == static_cast<ssize_t>(reply.size())) {
      if (reply == kQz20Programmer.identity) identified_ = true;
    } else if (problems_.size() < kMaxProblems) {
      problems_.push_back("reply not written whole (" + std::to_string(written) + " of " +
                          std::to_string(reply.size()) +
                          " bytes): " + (written < 0 ? std::strerror(errno) : "short write"));
    }
  }
}

void VirtualProgrammer::Tell(const std::string& text) {
  if (behaviour_.note) behaviour_.note(text);
}

void VirtualProgrammer::Capture(const std::uint8_t* bytes, std::size_t count) {
  if (behaviour_.captureFd < 0) return;
  while (count > 0) {
    const ssize_t written = write(behaviour_.captureFd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      problems_.push_back(std::string("capture: ") + std::strerror(errno));
      behaviour_.captureFd = -1;
      return;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}
