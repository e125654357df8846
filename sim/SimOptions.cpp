/*
 * Declares the qz20-sim command line and turns the arguments into SimOptions or a reason to stop.
 * Numeric options go through NumberCheck, which parses the whole text with from_chars and applies
 * a range predicate. --reply is rewritten in place by UnescapeReply, so SimOptions holds the raw
 * reply bytes. --hangup-after is read into a local and copied only when it was given, so the
 * optional stays empty otherwise.
 */
#include "sim/SimOptions.h"

#include <charconv>

#include "control/ArgumentFormat.h"

namespace {

// Bounds that keep the clock arithmetic far from overflowing.
constexpr double kMaxIdleTimeoutSeconds = 1e6;
constexpr std::int64_t kMaxReplyDelayMs = 3600000;

// Returns the value of one hex digit in either case, or -1 for any other character, which
// UnescapeReply treats as a bad escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  // from_chars takes no leading spaces or plus sign, and an out-of-range value sets an error. The
  // stop check refuses trailing text: "12" passes, "12ms" stops at 'm' and fails.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// Refuses a value that is not a number, or not one that `fits`, in the words
// of `what`.
template <typename Number>
CLI::Validator NumberCheck(const std::string& what, bool (*fits)(Number)) {
  return CLI::Validator(
      [what, fits](const std::string& text) {
        Number value{};
        // For the validator, an empty string accepts the value; any other text is the message of
        // the refusal.
        if (ParseNumber(text, value) && fits(value)) return std::string();
        return "needs " + what + ", not '" + text + "'";
      },
      "");
}

constexpr const char* kSimFooter =
    "SIGINT or SIGTERM ends the session as the idle time-out does: the report is\n"
    "written, the link removed. SIGUSR1 boots a programmer started with --slow-boot.\n"
    "\n"
    "Exit status:\n"
    "  0    no violation (and the download matches --expect)\n"
    "  1    a violation, or a difference from --expect\n"
    "  2    a setup error: the device, --link, --capture, --expect or --report\n"
    "  64   wrong usage\n";

}  // namespace

std::optional<std::string> UnescapeReply(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      result += text[i];
      continue;
    }
    // A backslash at the very end has nothing to escape, so the whole text fails.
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
        // Both digits must exist and be hex: "\x4" at the end or "\x4g" gives nullopt, while
        // "\x41" adds byte 0x41 and skips its two digits.
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        // high * 16 + low lies in 0 to 255, and the cast to char keeps that bit pattern.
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
  CLI::App app(
      "A virtual programmer on a pseudo-terminal: it answers \"V\", decodes and checks\n"
      "the download, and writes a JSON report at the end. The device path is the\n"
      "first line of the output.\n",
      "qz20-sim");
  SetUpArguments(app, std::string("qz20-sim ") + QZ20_VERSION);
  app.footer(kSimFooter);

  SimOptions options;
  // --hangup-after is read into this plain local; it reaches the optional only when the option
  // appeared, so an absent option stays empty rather than 0.
  std::int64_t hangupAfter = 0;
  app.add_option("--link", options.link, "make PATH a symlink to the device (removed at exit)")
      ->type_name("PATH")
      ->check(NotEmpty("a path"));
  app.add_option("--report", options.report, "write the report to FILE instead of the output")
      ->type_name("FILE")
      ->check(NotEmpty("a file name"));
  app.add_option("--idle-timeout", options.idleTimeoutSeconds,
                 "end when no byte has come for SEC seconds (default 10)")
      ->type_name("SEC")
      ->check(NumberCheck<double>("seconds above 0 and at most 1000000", [](double seconds) {
        // Zero and negative time-outs are refused. The cap keeps the millisecond conversion in
        // RunSim far inside std::int64_t.
        return seconds > 0 && seconds <= kMaxIdleTimeoutSeconds;
      }));
  app.add_option("--reply", options.reply, "answer \"V\" with TEXT (escapes \\r \\n \\\\ \\xHH)")
      ->type_name("TEXT")
      ->transform(CLI::Validator(
          [](std::string& text) {
            const std::optional<std::string> reply = UnescapeReply(text);
            if (!reply) return "unknown escape in '" + text + "' (use \\r \\n \\\\ \\xHH)";
            text = *reply;
            return std::string();
          },
          ""));
  app.add_flag("--report-bytes", options.reportBytes,
               "put the bytes of every download's areas in the report (hex), as received");
  app.add_flag("--silent", options.silent, "never answer");
  app.add_flag("--slow-boot", options.slowBoot,
               "answer no \"V\" until SIGUSR1 says the programmer is up; one that came before "
               "is answered then");
  app.add_option("--reply-delay", options.replyDelayMs, "wait MS milliseconds before answering")
      ->type_name("MS")
      ->check(NumberCheck<std::int64_t>("milliseconds from 0 to 3600000", [](std::int64_t ms) {
        return ms >= 0 && ms <= kMaxReplyDelayMs;
      }));
  CLI::Option* hangup =
      app.add_option("--hangup-after", hangupAfter,
                     "hang up like a pulled cable once BYTES bytes came")
          ->type_name("BYTES")
          ->check(NumberCheck<std::int64_t>("a byte count of 1 or more",
                                            [](std::int64_t bytes) { return bytes >= 1; }));
  app.add_option("--capture", options.capture, "append every byte received to FILE")
      ->type_name("FILE")
      ->check(NotEmpty("a file name"));
  app.add_option("--expect", options.expect, "compare the last download with the areas of FILE.mot")
      ->type_name("FILE.mot")
      ->check(NotEmpty("a file name"));

  // A ParseStop means help, the version or an error ended parsing. Its out and err become output
  // and error, with no options.
  if (std::optional<ParseStop> stop = ParseArguments(app, "qz20-sim", arguments)) {
    return {std::nullopt, std::move(stop->out), std::move(stop->err)};
  }
  if (hangup->count() > 0) options.hangupAfter = hangupAfter;
  return {options, {}, {}};
}
