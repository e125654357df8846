#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The window takes one option of its own, --language, and Qt's (-platform
// NAME, ...), and answers --help and --version before anything needs a
// display, so that both work on a terminal without one (its manual page is
// made from them too). Returns the text to print and end with status 0, or
// nothing to start the window.
std::optional<std::string> WindowHelpOrVersion(const std::vector<std::string_view>& arguments);

// What --language LANG (or --language=LANG) forces: "it" or "en", or empty
// for the system's locale. A missing or unknown value is wrong usage:
// `usageError` then holds the whole message to print before ending with
// kWindowUsageStatus.
std::string WindowLanguage(const std::vector<std::string_view>& arguments, std::string& usageError);
constexpr int kWindowUsageStatus = 64;
