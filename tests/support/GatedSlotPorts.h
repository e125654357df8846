#pragma once

#include <memory>

#include "station/SerialSlotPort.h"
#include "tests/support/GatedLink.h"

// The slots' real ports, every write through `gate`, so that a round can be
// held mid-way and looked at while it surely runs.
inline SlotPortFactory GatedSlotPorts(std::shared_ptr<WriteGate> gate) {
  return [gate = std::move(gate)](const SlotSetup& setup) {
    SlotPort port = MakeSerialSlotPort(setup);
    port.link = std::make_unique<GatedLink>(std::move(port.link), gate);
    return port;
  };
}
