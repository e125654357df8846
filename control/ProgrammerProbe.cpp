#include "control/ProgrammerProbe.h"

#include <chrono>
#include <thread>

#include "serial/SerialLink.h"

ProbeAnswer ProbeForProgrammer(SerialLink& link, const std::string& portName,
                               const ProgrammerProfile& profile) {
  using Kind = ProbeAnswer::Kind;
  if (!link.OpenPort("\\\\.\\" + portName, std::string(profile.lineSettings))) {
    return {Kind::CannotOpen, 0, link.LastOpenFailure().details};
  }
  const auto nextTick =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(profile.probeIntervalMs);
  ProbeAnswer answer{Kind::CannotWrite, 0, {}};
  if (link.WriteText(profile.identifyCommand) == profile.identifyCommand.size()) {
    std::this_thread::sleep_until(nextTick);
    const std::string reply = link.ReadPort();
    answer.replyBytes = reply.size();
    answer.kind = reply == profile.identity ? Kind::Programmer
                  : reply.empty()           ? Kind::NoAnswer
                                            : Kind::OtherDevice;
  }
  link.ClosePort();
  return answer;
}

std::string ProbeAnswer::Describe() const {
  switch (kind) {
    case Kind::Missing:
      return "missing";
    case Kind::Programmer:
      return "programmer";
    case Kind::NoAnswer:
      return "no answer";
    case Kind::OtherDevice:
      return "another device (" + std::to_string(replyBytes) + " bytes of answer)";
    case Kind::CannotOpen:
      return "cannot be opened: " + reason;
    case Kind::CannotWrite:
      break;
  }
  return "\"V\" could not be written";
}
