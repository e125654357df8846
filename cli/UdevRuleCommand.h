#pragma once

#include <ostream>

// qz20-cli udev-rule: prints a udev rule for the USB programmers plugged in.
// Status 3, and no rule, when no adapter is plugged in.
int RunUdevRule(std::ostream& out, std::ostream& err);
