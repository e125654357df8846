#pragma once

#include "station/Slot.h"

// The real port of a slot: its device as a table of one port (COM1), over the
// serial port, with the device the name leads to and the programmer's USB
// serial number where the system knows it.
SlotPort MakeSerialSlotPort(const SlotSetup& setup);

// The device a port name finally leads to (symlinks followed); the name's own
// device when it cannot be followed (a programmer unplugged).
std::string FinalDevice(const std::string& port);

// The USB serial number of the adapter behind a device; empty when unknown.
std::string UsbSerialOf(const std::string& device);
