#pragma once

#include "station/Slot.h"

// The real port of a slot: its device as a table of one port (COM1), over the
// serial port, with the device the name leads to and the programmer's USB
// serial number where the system knows it.
SlotPort MakeSerialSlotPort(const SlotSetup& setup);
