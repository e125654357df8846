/*
 * Checks two Generico control frames and how the fake serial link splits text. Frame A stays all
 * zero until InitFrameA fills it. SetFrameB both returns and stores its frame. WriteText sends at
 * most 255 bytes per write.
 */
#include <gtest/gtest.h>

#include "prepare/Generico.h"
#include "tests/support/FakeSerialLink.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ControlFrames, FrameAIsFixed) {
  Generico generico;
  EXPECT_EQ(generico.FrameA, (ControlFrame<6>{}));
  generico.InitFrameA();
  EXPECT_EQ(generico.FrameA, (ControlFrame<6>{0x41, 0x01, 0x00, 0x00, 0x00, 0x00}));
}

TEST(ControlFrames, FrameBCarriesTheTargetCode) {
  Generico generico;
  EXPECT_EQ(generico.SetFrameB(1), (ControlFrame<4>{0x42, 0x01, 0x01, 0x00}));
  EXPECT_EQ(generico.SetFrameB(8), (ControlFrame<4>{0x42, 0x01, 0x08, 0x00}));
  // Asking for the same code twice gives the same frame, since only the third byte depends on the
  // code.
  EXPECT_EQ(generico.SetFrameB(8), (ControlFrame<4>{0x42, 0x01, 0x08, 0x00}));
  generico.SetFrameB(5);
  EXPECT_EQ(generico.FrameB, (ControlFrame<4>{0x42, 0x01, 0x05, 0x00}));
}

TEST(SerialLinkWrites, TextsAreSplitIntoPiecesOf255) {
  FakeSerialLink link;
  EXPECT_EQ(link.WriteText("V"), 1u);
  EXPECT_EQ(link.writes, std::vector<Bytes>{{0x56}});

  link.writes.clear();
  const std::string text(600, 'x');
  EXPECT_EQ(link.WriteText(text), 600u);
  ASSERT_EQ(link.writes.size(), 3u);
  EXPECT_EQ(link.writes[0].size(), 255u);
  EXPECT_EQ(link.writes[1].size(), 255u);
  // 600 bytes go out as 255 + 255 + 90, and the call still reports all 600.
  EXPECT_EQ(link.writes[2].size(), 90u);

  link.writes.clear();
  // An empty text makes no write at all, not one empty write.
  EXPECT_EQ(link.WriteText(""), 0u);
  EXPECT_TRUE(link.writes.empty());
}

}  // namespace
