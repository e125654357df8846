#pragma once

#include <cstddef>
#include <string>

#include "image/Wording.h"
#include "prepare/ProgrammerProfile.h"

class SerialLink;

// What a port said when asked for the programmer.
struct ProbeAnswer {
  enum class Kind { Missing, Programmer, NoAnswer, OtherDevice, CannotOpen, CannotWrite };
  Kind kind = Kind::Missing;
  std::size_t replyBytes = 0;
  Phrase reason;  // why the port cannot be opened

  bool IsProgrammer() const { return kind == Kind::Programmer; }
  // "programmer", "no answer", "cannot be opened: ...": in English for
  // qz20-cli, in the operator's words for a station's console.
  std::string Describe(Wording words = InEnglish) const;
};

// Asks a port of the table ("COM3") the way the download's search does: the
// identification command on one tick, and on the next, a probe interval
// later, one read. So a programmer that answers late is found here exactly
// when a download would find it. The port is closed again.
ProbeAnswer ProbeForProgrammer(SerialLink& link, const std::string& portName,
                               const ProgrammerProfile& profile = kQz20Programmer);
