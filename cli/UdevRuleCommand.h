#pragma once

#include <ostream>

// qz20-cli udev-rule: prints a udev rule for the USB programmers plugged in.
int RunUdevRule(std::ostream& out);
