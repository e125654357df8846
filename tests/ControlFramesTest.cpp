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

TEST(ControlFrames, SendFrameBWritesTheTargetCodeInOneWrite) {
  Generico generico;
  FakeSerialLink link;
  generico.SendFrameB(link, 1);
  generico.SendFrameB(link, 8);
  generico.SendFrameB(link, 8);
  EXPECT_EQ(link.writes,
            (std::vector<Bytes>{
                {0x42, 0x01, 0x01, 0x00}, {0x42, 0x01, 0x08, 0x00}, {0x42, 0x01, 0x08, 0x00}}));
}

TEST(ControlFrames, SendFrameBWithoutAPortStillRecordsTheCode) {
  Generico generico;
  FakeSerialLink link;
  link.open = false;
  generico.SendFrameB(link, 5);
  EXPECT_TRUE(link.writes.empty());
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
  EXPECT_EQ(link.writes[2].size(), 90u);

  link.writes.clear();
  EXPECT_EQ(link.WriteText(""), 0u);
  EXPECT_TRUE(link.writes.empty());
}

TEST(SerialLinkWrites, RowsAndPacketsGoOutWholeAndOnlyFromInsideTheirArrays) {
  FakeSerialLink link;
  const TargetTable table = DefaultTargetTable(7);
  EXPECT_EQ(link.WriteRow(table, 3), 9u);
  EXPECT_EQ(link.writes.back(), (Bytes{0x27, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

  const PacketSet set = PacketizeArea(Bytes{0xAB});
  EXPECT_EQ(link.WritePacket(set, 0, 4), 62u);
  EXPECT_EQ(link.writes.back(), Bytes(62, 0x00));

  const std::size_t writes = link.writes.size();
  EXPECT_EQ(link.WriteRow(table, 5), 0u);
  EXPECT_EQ(link.WritePacket(set, 1, 0), 0u);
  EXPECT_EQ(link.WritePacket(set, 0, 5), 0u);
  EXPECT_EQ(link.WritePacket(PacketSet{}, 0, 0), 0u);
  EXPECT_EQ(link.writes.size(), writes);
}

}  // namespace
