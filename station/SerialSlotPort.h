#pragma once

#include <memory>

#include "serial/PortCalls.h"
#include "station/Slot.h"

// The real port of a slot: its device as a table of one port (COM1), over the
// serial port, with the device the name leads to and the programmer's USB
// serial number where the system knows it.
SlotPort MakeSerialSlotPort(const SlotSetup& setup);
// The same, its writes making `calls` (an emulated adapter's).
SlotPort MakeSerialSlotPortWith(const SlotSetup& setup, std::shared_ptr<PortCalls> calls);
