#include <gtest/gtest.h>

#include "sim/SimOptions.h"

namespace {

TEST(SimOptions, ReplyEscapes) {
  const struct {
    std::string text;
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

TEST(SimOptions, EveryOptionIsRead) {
  const ParsedSimOptions parsed =
      ParseSimOptions({"--link", "/tmp/dev", "--report", "r.json", "--idle-timeout", "1.5",
                       "--reply", R"(hi\n)", "--silent", "--reply-delay", "30", "--hangup-after",
                       "100", "--capture", "c.bin", "--expect", "fw.mot"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const SimOptions& options = *parsed.options;
  EXPECT_EQ(options.link, "/tmp/dev");
  EXPECT_EQ(options.report, "r.json");
  EXPECT_DOUBLE_EQ(options.idleTimeoutSeconds, 1.5);
  EXPECT_EQ(options.reply, "hi\n");
  EXPECT_TRUE(options.silent);
  EXPECT_EQ(options.replyDelayMs, 30);
  EXPECT_EQ(options.hangupAfter, 100);
  EXPECT_EQ(options.capture, "c.bin");
  EXPECT_EQ(options.expect, "fw.mot");
  EXPECT_FALSE(options.help);

  const ParsedSimOptions defaults = ParseSimOptions({});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->reply, "Vaduviruzuvir_Kelbo");
  EXPECT_DOUBLE_EQ(defaults.options->idleTimeoutSeconds, 10);
  EXPECT_FALSE(defaults.options->hangupAfter);
}

TEST(SimOptions, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--nope"},
      {"/dev/pts/1"},
      {"--link"},
      {"--idle-timeout", "0"},
      {"--idle-timeout", "soon"},
      {"--idle-timeout", "1e300"},
      {"--reply-delay", "99999999999"},
      {"--reply-delay", "-1"},
      {"--hangup-after", "0"},
      {"--hangup-after", "12b"},
      {"--reply", R"(\q)"},
  };
  for (const auto& arguments : cases) {
    const ParsedSimOptions parsed = ParseSimOptions(arguments);
    EXPECT_FALSE(parsed.options) << arguments[0];
    EXPECT_FALSE(parsed.error.empty());
  }
}

}  // namespace
