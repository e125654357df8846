#include "station/SerialSlotPort.h"

#include "serial/PortIdentity.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"

SlotPort MakeSerialSlotPort(const SlotSetup& setup) {
  return MakeSerialSlotPortWith(setup, SystemPortCalls::Make());
}

SlotPort MakeSerialSlotPortWith(const SlotSetup& setup, std::shared_ptr<PortCalls> calls) {
  auto table = std::make_unique<PortTable>(std::vector<std::string>{setup.port});
  auto link = std::make_unique<SerialPort>(*table, std::move(calls));
  const PortIdentity identity = IdentifyPort(ResolveDevice(setup.port));
  // The link refers to the table: SlotPort keeps the table and drops the link first.
  return {std::move(table), std::move(link), identity.resolved, identity.usbSerial.value_or("")};
}
