#pragma once

#include <memory>
#include <string>

#include "serial/ForwardingLink.h"

// A slot's link whose port may be opened ahead of the round, between rounds,
// so that Start asks the programmer at once instead of after the port's open
// (which looks for every other holder of the device, twice). The state
// machine's own open of that port with the same settings then takes it as it
// is, renewed as a fresh open would leave it; any other open opens.
class OpenedAheadLink : public ForwardingLink {
 public:
  using ForwardingLink::ForwardingLink;

  // Opens the port now, for the next open of the same name and settings.
  bool OpenAhead(const std::string& deviceName, const std::string& settings);
  // Whether the port opened ahead is still good to take (see RenewOpen); when
  // it is not, it is closed.
  bool KeepAhead();

  bool OpenPort(const std::string& deviceName, const std::string& settings) override;
  void ClosePort() override;

 private:
  bool ahead_ = false;
  std::string aheadName_;
  std::string aheadSettings_;
};
