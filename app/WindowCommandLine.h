#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The window takes no options of its own, only Qt's (-platform NAME, ...), but
// answers --help and --version before anything needs a display, so that both
// work on a terminal without one (its manual page is made from them too).
// Returns the text to print and end with status 0, or nothing to start the
// window.
std::optional<std::string> WindowHelpOrVersion(const std::vector<std::string_view>& arguments);
