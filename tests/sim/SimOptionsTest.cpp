/*
 * Tests the simulator's command-line reading. UnescapeReply turns a --reply text into raw bytes,
 * or refuses it. ParseSimOptions returns one of three results: the options, an error text that
 * carries the usage line, or plain output for help and version. Each test feeds an argument list
 * and checks the fields of the result.
 */
#include <gtest/gtest.h>

#include "sim/SimOptions.h"

namespace {

TEST(SimOptions, ReplyEscapes) {
  const struct {
    std::string text;
    // The byte string in the hex case is built with an explicit length of 6 because its first byte
    // is zero.
    std::optional<std::string> bytes;
  } cases[] = {
      {"Vaduviruzuvir_Kelbo", "Vaduviruzuvir_Kelbo"},
      {R"(ok\r\n)", "ok\r\n"},
      {R"(a\\b)", "a\\b"},
      {R"(\x00\x0a\x0D\x11\x13\xFf)", std::string("\x00\x0a\x0d\x11\x13\xff", 6)},
      {"", ""},
      {R"(\t)", std::nullopt},
      {R"(\x4)", std::nullopt},
      {R"(\xZZ)", std::nullopt},
      {R"(end\)", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnescapeReply(c.text), c.bytes) << c.text;
  }
}

// A single call carries every option at once, so a value landing in the wrong field shows up here.
TEST(SimOptions, EveryOptionIsRead) {
  const ParsedSimOptions parsed =
      ParseSimOptions({"--link", "/tmp/dev", "--report", "r.json", "--idle-timeout", "1.5",
                       "--reply", R"(hi\n)", "--silent", "--slow-boot", "--reply-delay", "30",
                       "--hangup-after", "100", "--capture", "c.bin", "--expect", "fw.mot"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const SimOptions& options = *parsed.options;
  EXPECT_EQ(options.link, "/tmp/dev");
  EXPECT_EQ(options.report, "r.json");
  EXPECT_DOUBLE_EQ(options.idleTimeoutSeconds, 1.5);
  EXPECT_EQ(options.reply, "hi\n");
  EXPECT_TRUE(options.silent);
  EXPECT_TRUE(options.slowBoot);
  EXPECT_EQ(options.replyDelayMs, 30);
  EXPECT_EQ(options.hangupAfter, 100);
  EXPECT_EQ(options.capture, "c.bin");
  EXPECT_EQ(options.expect, "fw.mot");

  // The --name=value and --name value forms can be mixed in one call.
  const ParsedSimOptions written =
      ParseSimOptions({"--idle-timeout=2", "--reply=ok", "--link", "/tmp/a", "--link", "/tmp/b"});
  ASSERT_TRUE(written.options) << written.error;
  EXPECT_DOUBLE_EQ(written.options->idleTimeoutSeconds, 2);
  EXPECT_EQ(written.options->reply, "ok");
  EXPECT_EQ(written.options->link, "/tmp/b") << "the last of an option given twice";

  // With no arguments nothing is refused: the idle timeout is 10 seconds, there is no hangup count
  // and slow boot is off.
  const ParsedSimOptions defaults = ParseSimOptions({});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->reply, "Vaduviruzuvir_Kelbo");
  EXPECT_DOUBLE_EQ(defaults.options->idleTimeoutSeconds, 10);
  EXPECT_FALSE(defaults.options->hangupAfter);
  EXPECT_FALSE(defaults.options->slowBoot);
}

// Refused with the option named and the usage line; values out of range in
// the words of what the option needs.
TEST(SimOptions, BadArgumentsAreRefused) {
  // Several cases match only the "not '...'" tail, so those messages are fixed only in how they
  // quote the refused value. The ranges checked are an idle timeout above 0 and at most 1000000,
  // so '1e300' is refused; a reply delay of 0 to 3600000 ms; and a hangup count of 1 or more, with
  // trailing letters refused.
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } cases[] = {
      {{"--nope"}, "unexpected argument '--nope'"},
      {{"/dev/pts/1"}, "unexpected argument '/dev/pts/1'"},
      {{"--link"}, "--link: 1 required PATH missing"},
      {{"--report", ""}, "--report: needs a file name"},
      {{"--idle-timeout", "0"},
       "--idle-timeout: needs seconds above 0 and at most 1000000, not '0'"},
      {{"--idle-timeout", "soon"}, "not 'soon'"},
      {{"--idle-timeout", "1e300"}, "not '1e300'"},
      {{"--reply-delay", "99999999999"}, "--reply-delay: needs milliseconds from 0 to 3600000"},
      {{"--reply-delay=-1"}, "not '-1'"},
      {{"--hangup-after", "0"}, "--hangup-after: needs a byte count of 1 or more, not '0'"},
      {{"--hangup-after", "12b"}, "not '12b'"},
      {{"--reply", R"(\q)"}, R"(--reply: unknown escape in '\q')"},
  };
  for (const auto& c : cases) {
    const ParsedSimOptions parsed = ParseSimOptions(c.arguments);
    EXPECT_FALSE(parsed.options) << c.arguments[0];
    EXPECT_NE(parsed.error.find(c.problem), std::string::npos) << parsed.error;
    // Every refusal, whatever its cause, also carries the usage line between newlines.
    EXPECT_NE(parsed.error.find("\nUsage: qz20-sim [OPTIONS]\n"), std::string::npos);
  }
}

TEST(SimOptions, HelpAndVersionEndBeforeAnySession) {
  // Help, -h and version give no options but an empty error, which is how a caller tells them from
  // a refusal; their text is in output instead.
  for (const char* asked : {"--help", "-h", "--version"}) {
    const ParsedSimOptions parsed = ParseSimOptions({asked});
    EXPECT_FALSE(parsed.options) << asked;
    EXPECT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_NE(parsed.output.find("qz20-sim"), std::string::npos) << parsed.output;
  }
}

}  // namespace
