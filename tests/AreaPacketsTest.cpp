/*
 * Checks how PacketizeArea cuts an area into pages of 256 bytes, each sent as five packets of 62
 * bytes. A packet that carries data starts with 0x40, then a count from 1 to 60, then the data,
 * then a filler up to 62 bytes. A packet with nothing to carry is all zeros. One test compares
 * every packet against a table of sizes around the packet and page edges. One reads the data back
 * in order for larger sizes. One checks that a new set assigned over an old one keeps none of its
 * bytes.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "prepare/AreaPackets.h"
#include "tests/support/MotText.h"

namespace {

// What one packet must hold: `count` data bytes from area offset `offset`,
// then `filler`. A count of 0 means the packet is 62 bytes of 0x00.
struct PacketExpect {
  // Fields of one expected packet: its page, its place 0 to 4 in the page, the data bytes it
  // carries, the area offset they start at, and the byte after them.
  int page;
  int packet;
  int count;
  int offset;
  std::uint8_t filler;
};

struct PacketCase {
  int byteCount;
  std::int64_t pages;
  std::vector<PacketExpect> packets;  // every packet of the set
};

// Four packets of 60 and one of 16 make the page's 256 bytes. In the table, the last packet's
// filler is 0xFF when a later page follows and 0x00 on the final page.
std::vector<PacketExpect> FullPage(int page, std::uint8_t lastFiller) {
  const int base = page * 256;
  return {{page, 0, 60, base, 0},
          {page, 1, 60, base + 60, 0},
          {page, 2, 60, base + 120, 0},
          {page, 3, 60, base + 180, 0},
          {page, 4, 16, base + 240, lastFiller}};
}

std::vector<PacketExpect> Join(std::vector<PacketExpect> a, const std::vector<PacketExpect>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<PacketCase> Cases() {
  return {
      {1, 1, {{0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 4, 0, 0, 0}}},
      {60,
       1,
       {{0, 0, 60, 0, 0}, {0, 1, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 4, 0, 0, 0}}},
      {100,
       1,
       {{0, 0, 60, 0, 0}, {0, 1, 40, 60, 0}, {0, 2, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 4, 0, 0, 0}}},
      {240,
       1,
       {{0, 0, 60, 0, 0},
        {0, 1, 60, 60, 0},
        {0, 2, 60, 120, 0},
        {0, 3, 60, 180, 0},
        {0, 4, 0, 0, 0}}},
      {255,
       1,
       {{0, 0, 60, 0, 0},
        {0, 1, 60, 60, 0},
        {0, 2, 60, 120, 0},
        {0, 3, 60, 180, 0},
        {0, 4, 15, 240, 0}}},
      {256, 1, FullPage(0, 0x00)},
      {257, 2,
       Join(FullPage(0, 0xFF), {{1, 0, 1, 256, 0},
                                {1, 1, 0, 0, 0},
                                {1, 2, 0, 0, 0},
                                {1, 3, 0, 0, 0},
                                {1, 4, 0, 0, 0}})},
      {300, 2,
       Join(FullPage(0, 0xFF), {{1, 0, 44, 256, 0},
                                {1, 1, 0, 0, 0},
                                {1, 2, 0, 0, 0},
                                {1, 3, 0, 0, 0},
                                {1, 4, 0, 0, 0}})},
      {512, 2, Join(FullPage(0, 0xFF), FullPage(1, 0x00))},
  };
}

TEST(AreaPackets, CutsAnAreaIntoTheExactGrid) {
  for (const PacketCase& c : Cases()) {
    SCOPED_TRACE("byte count " + std::to_string(c.byteCount));
    const std::vector<std::uint8_t> data = mot::BytesAt(0x4000, c.byteCount);
    const PacketSet set = PacketizeArea(data);
    ASSERT_EQ(set.PageCount(), c.pages);
    // The table must list exactly five packets for each page, so no packet goes unchecked.
    ASSERT_EQ(c.packets.size(), static_cast<std::size_t>(c.pages * 5));
    for (const PacketExpect& expect : c.packets) {
      SCOPED_TRACE("page " + std::to_string(expect.page) + " packet " +
                   std::to_string(expect.packet));
      // The expected packet starts as 62 zeros. With data it gets 0x40, the count, the bytes and
      // then the filler. For a count of 16, bytes 2 to 17 are data and bytes 18 to 61 are filler.
      std::vector<std::uint8_t> wanted(62, 0x00);
      if (expect.count > 0) {
        wanted[0] = 0x40;
        wanted[1] = static_cast<std::uint8_t>(expect.count);
        std::copy_n(data.begin() + expect.offset, expect.count, wanted.begin() + 2);
        std::fill(wanted.begin() + 2 + expect.count, wanted.end(), expect.filler);
      }
      const auto packet = set.Packet(expect.page, expect.packet);
      EXPECT_EQ(std::vector<std::uint8_t>(packet.begin(), packet.end()), wanted);
    }
  }
}

// Read in order, the data bytes of the packets are the area's bytes, each once.
TEST(AreaPackets, CarriesEveryByteOnceInOrder) {
  // Sizes just under and over one packet, just past four packets, and not a multiple of 256;
  // 100003 bytes make (100003 + 255) / 256 = 391 pages.
  for (const int byteCount : {1, 59, 61, 241, 1000, 65536, 100003}) {
    const std::vector<std::uint8_t> data = mot::BytesAt(0x10000, byteCount);
    const PacketSet set = PacketizeArea(data);
    EXPECT_EQ(set.PageCount(), (byteCount + 255) / 256);
    std::vector<std::uint8_t> carried;
    for (std::int64_t page = 0; page < set.PageCount(); ++page) {
      for (int packet = 0; packet < 5; ++packet) {
        const auto bytes = set.Packet(page, packet);
        // A zero first byte marks an empty packet, which carries no data bytes.
        if (bytes[0] == 0x00) continue;
        ASSERT_EQ(bytes[0], 0x40);
        ASSERT_GE(bytes[1], 1);
        ASSERT_LE(bytes[1], 60);
        carried.insert(carried.end(), bytes.begin() + 2, bytes.begin() + 2 + bytes[1]);
      }
    }
    EXPECT_EQ(carried, data) << byteCount;
  }
}

TEST(AreaPackets, ARebuildKeepsNothingOfTheEarlierSet) {
  // A set of four pages of 0xAA is replaced by a one-page set of 10 bytes. Packets 1 to 4 of that
  // page must then be all zeros.
  PacketSet set = PacketizeArea(std::vector<std::uint8_t>(1000, 0xAA));
  set = PacketizeArea(std::vector<std::uint8_t>(10, 0x55));
  ASSERT_EQ(set.PageCount(), 1);
  for (int packet = 1; packet < 5; ++packet) {
    const auto bytes = set.Packet(0, packet);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 0; }));
  }
}

}  // namespace
