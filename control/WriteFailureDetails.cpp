#include "control/WriteFailureDetails.h"

namespace {

std::string Bytes(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string WithReason(std::string text, const std::string& reason) {
  if (!reason.empty()) text += " (" + reason + ")";
  return text + ".";
}

}  // namespace

std::string DescribeFailedWrite(const FailedWrite& write, const std::string& port) {
  const std::string which =
      write.what + " (write " + std::to_string(write.number) + ", " + Bytes(write.expected) + ")";
  const WriteFailure& failure = write.failure;
  switch (failure.kind) {
    case WriteFailure::Kind::NoPort:
      return "No port was open for " + which + ": nothing of it was sent.";
    case WriteFailure::Kind::NotConfirmed:
      return WithReason("The whole of " + which + " was handed to " + port +
                            ", but the port failed before confirming that it had sent it, so "
                            "the programmer may not hold it",
                        failure.reason);
    case WriteFailure::Kind::EarlierNotConfirmed:
      return WithReason("Nothing of " + which + " was sent: the whole of the write before it " +
                            "was handed to " + port +
                            ", but the port failed before confirming that it had sent it, so "
                            "the programmer may not hold it",
                        failure.reason);
    case WriteFailure::Kind::NotHandedOver:
      if (failure.handedOver == 0) {
        return WithReason(port + " did not take " + which + ": nothing of it was sent",
                          failure.reason);
      }
      return WithReason(
          port + " took only " + Bytes(failure.handedOver) + " of " + which + " before it failed",
          failure.reason);
    case WriteFailure::Kind::None:
      break;
  }
  return "Only " + Bytes(write.written) + " of " + which + " went out on " + port + ".";
}
