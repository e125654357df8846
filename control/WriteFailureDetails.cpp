/*
 * Builds the first sentence of an interrupted download's details. Describe names the write by its
 * label, number and expected size, then picks a sentence by the link's failure kind. WithReason
 * appends the port's reason in brackets when there is one. The phrase is rendered into a wording
 * only at the end, by DescribeFailedWrite.
 */
#include "control/WriteFailureDetails.h"

namespace {

// The port's own reason, where it gave one, in brackets after the sentence.
Phrase WithReason(Phrase text, const std::string& reason) {
  // With an empty reason, the sentence just gets its full stop; otherwise " (reason)." follows it.
  if (reason.empty()) return Phrase::Joined("%1.").Arg(std::move(text));
  return Phrase::Joined("%1 (%2).").Arg(std::move(text)).Arg(reason);
}

Phrase Describe(const FailedWrite& write, const std::string& port) {
  const Phrase which = Phrase("WriteFailureDetails", "%1 (write %2, %3)")
                           .Arg(write.what)
                           .Arg(std::to_string(write.number))
                           .Arg(ByteCount(static_cast<std::int64_t>(write.expected)));
  const WriteFailure& failure = write.failure;
  switch (failure.kind) {
    case WriteFailure::Kind::NoPort:
      // No reason is appended here: the sentence carries its own full stop.
      return Phrase("WriteFailureDetails", "No port was open for %1: nothing of it was sent.")
          .Arg(which);
    case WriteFailure::Kind::NotConfirmed:
      return WithReason(Phrase("WriteFailureDetails",
                               "The whole of %1 was handed to %2, but the port failed before "
                               "confirming that it had sent it, so the programmer may not hold it")
                            .Arg(which)
                            .Arg(port),
                        failure.reason);
    case WriteFailure::Kind::EarlierNotConfirmed:
      return WithReason(Phrase("WriteFailureDetails",
                               "Nothing of %1 was sent: the whole of the write before it was "
                               "handed to %2, but the port failed before confirming that it had "
                               "sent it, so the programmer may not hold it")
                            .Arg(which)
                            .Arg(port),
                        failure.reason);
    case WriteFailure::Kind::NotHandedOver:
      // Zero bytes handed over gets its own sentence, rather than saying the port took only 0
      // bytes.
      if (failure.handedOver == 0) {
        return WithReason(
            Phrase("WriteFailureDetails", "%1 did not take %2: nothing of it was sent")
                .Arg(port)
                .Arg(which),
            failure.reason);
      }
      return WithReason(Phrase("WriteFailureDetails", "%1 took only %2 of %3 before it failed")
                            .Arg(port)
                            .Arg(ByteCount(static_cast<std::int64_t>(failure.handedOver)))
                            .Arg(which),
                        failure.reason);
    case WriteFailure::Kind::None:
      break;
  }
  // With no failure kind from the link, only the returned count is known, so the sentence states
  // it against the write and the port.
  return Phrase("WriteFailureDetails", "Only %1 of %2 went out on %3.")
      .Arg(ByteCount(static_cast<std::int64_t>(write.written)))
      .Arg(which)
      .Arg(port);
}

}  // namespace

std::string DescribeFailedWrite(const FailedWrite& write, const std::string& port, Wording words) {
  return Describe(write, port).In(words);
}
