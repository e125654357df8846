/*
 * Opens a named port, writes the profile's identification command, waits one probe interval, reads
 * once and classifies the reply. Describe then turns that answer into a phrase in either wording.
 */
#include "control/ProgrammerProbe.h"

#include <chrono>
#include <thread>

#include "serial/SerialLink.h"

ProbeAnswer ProbeForProgrammer(SerialLink& link, const std::string& portName,
                               const ProgrammerProfile& profile) {
  using Kind = ProbeAnswer::Kind;
  // The table's port name gets the device-namespace prefix, so COM3 is opened as \\.\COM3.
  if (!link.OpenPort("\\\\.\\" + portName, std::string(profile.lineSettings))) {
    return {Kind::CannotOpen, 0, link.LastOpenFailure().details};
  }
  // The deadline is taken before the write, so the write's own time counts toward the interval
  // rather than adding to it.
  const auto nextTick =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(profile.probeIntervalMs);
  ProbeAnswer answer{Kind::CannotWrite, 0, {}};
  // A short write leaves the answer at CannotWrite, with no read attempted.
  if (link.WriteText(profile.identifyCommand) == profile.identifyCommand.size()) {
    std::this_thread::sleep_until(nextTick);
    const std::string reply = link.ReadPort();
    answer.replyBytes = reply.size();
    // Only an exact match with the profile's identity counts; any other non-empty reply counts as
    // another device.
    answer.kind = reply == profile.identity ? Kind::Programmer
                  : reply.empty()           ? Kind::NoAnswer
                                            : Kind::OtherDevice;
  }
  link.ClosePort();
  return answer;
}

std::string ProbeAnswer::Describe(Wording words) const {
  switch (kind) {
    case Kind::Missing:
      return Phrase("ProgrammerProbe", "missing").In(words);
    case Kind::Programmer:
      return Phrase("ProgrammerProbe", "programmer").In(words);
    case Kind::NoAnswer:
      return Phrase("ProgrammerProbe", "no answer").In(words);
    case Kind::OtherDevice:
      return Phrase("ProgrammerProbe", "another device (%1 bytes of answer)")
          .Arg(std::to_string(replyBytes))
          .In(words);
    case Kind::CannotOpen:
      return Phrase("ProgrammerProbe", "cannot be opened: %1").Arg(reason).In(words);
    case Kind::CannotWrite:
      break;
  }
  return Phrase("ProgrammerProbe", "\"V\" could not be written").In(words);
}
