#include "sim/SimOptions.h"

#include <charconv>

const char* const kSimUsage =
    "Usage: qz20-sim [options]\n"
    "A virtual programmer on a pseudo-terminal: it answers \"V\", decodes and checks\n"
    "the download, and writes a JSON report at the end. The device path is the\n"
    "first line of the output.\n"
    "\n"
    "  --link PATH           make PATH a symlink to the device (removed at exit)\n"
    "  --report FILE         write the report to FILE instead of the output\n"
    "  --idle-timeout SEC    end when no byte has come for SEC seconds (default 10)\n"
    "  --reply TEXT          answer \"V\" with TEXT (escapes \\r \\n \\\\ \\xHH)\n"
    "  --silent              never answer\n"
    "  --reply-delay MS      wait MS milliseconds before answering\n"
    "  --hangup-after BYTES  hang up like a pulled cable once BYTES bytes came\n"
    "  --capture FILE        append every byte received to FILE\n"
    "  --expect FILE.mot     compare the last download with the areas of FILE.mot\n"
    "  --help                show this text\n"
    "\n"
    "Exit status: 0 no violation (and the download matches --expect), 1 a violation\n"
    "or a difference, 2 a usage or setup error.\n";

namespace {

// Bounds that keep the clock arithmetic far from overflowing.
constexpr double kMaxIdleTimeoutSeconds = 1e6;
constexpr std::int64_t kMaxReplyDelayMs = 3600000;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

}  // namespace

std::optional<std::string> UnescapeReply(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      result += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r':
        result += '\r';
        break;
      case 'n':
        result += '\n';
        break;
      case '\\':
        result += '\\';
        break;
      case 'x': {
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        result += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return result;
}

ParsedSimOptions ParseSimOptions(const std::vector<std::string>& arguments) {
  SimOptions options;
  const auto refuse = [](const std::string& why) { return ParsedSimOptions{std::nullopt, why}; };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name == "--silent") {
      options.silent = true;
      continue;
    }
    const bool takesValue = name == "--link" || name == "--report" || name == "--idle-timeout" ||
                            name == "--reply" || name == "--reply-delay" ||
                            name == "--hangup-after" || name == "--capture" || name == "--expect";
    if (!takesValue) return refuse("unknown argument '" + name + "'");
    if (i + 1 == arguments.size()) return refuse(name + " needs a value");
    const std::string& value = arguments[++i];

    if (name == "--link") {
      options.link = value;
    } else if (name == "--report") {
      options.report = value;
    } else if (name == "--capture") {
      options.capture = value;
    } else if (name == "--expect") {
      options.expect = value;
    } else if (name == "--idle-timeout") {
      if (!ParseNumber(value, options.idleTimeoutSeconds) || !(options.idleTimeoutSeconds > 0) ||
          options.idleTimeoutSeconds > kMaxIdleTimeoutSeconds) {
        return refuse("--idle-timeout needs seconds above 0 and at most 1000000, not '" + value +
                      "'");
      }
    } else if (name == "--reply-delay") {
      if (!ParseNumber(value, options.replyDelayMs) || options.replyDelayMs < 0 ||
          options.replyDelayMs > kMaxReplyDelayMs) {
        return refuse("--reply-delay needs milliseconds from 0 to 3600000, not '" + value + "'");
      }
    } else if (name == "--hangup-after") {
      std::int64_t bytes = 0;
      if (!ParseNumber(value, bytes) || bytes < 1) {
        return refuse("--hangup-after needs a byte count of 1 or more, not '" + value + "'");
      }
      options.hangupAfter = bytes;
    } else if (name == "--reply") {
      const std::optional<std::string> reply = UnescapeReply(value);
      if (!reply)
        return refuse("--reply: unknown escape in '" + value + "' (use \\r \\n \\\\ \\xHH)");
      options.reply = *reply;
    }
  }
  return {options, {}};
}
