#pragma once

#include <array>
#include <cstdint>

// What the programmer device expects, in one place. The device answers
// nothing during a download: where a byte lands follows only from these values
// and from the order of the writes.
namespace device {

inline constexpr int kTargetCount = 8;  // TargetId 0 to 7; the window starts downloads on 7

// Per target k:
//   target code (FrameB byte 2)         k + 1           1 to 8
//   entry numbers of its table rows      5k + 1..5k + 5  1 to 40
//   sequence page of its row 0           258 k           0, 258, ..., 1806
//   SelectedTarget in the window         258 k
constexpr std::uint8_t TargetCode(int target) { return static_cast<std::uint8_t>(target + 1); }
constexpr std::uint8_t EntryNumber(int target, int area) {
  return static_cast<std::uint8_t>(5 * target + area + 1);
}
constexpr std::uint16_t TargetSequenceBase(int target) {
  return static_cast<std::uint16_t>(258 * target);
}

// Descriptor row: entry, 6, address page (lo, hi), page count (lo, hi),
// sequence page (lo, hi), check byte. Default rows hold 0xFF behind the 6.
inline constexpr std::uint8_t kRowMark = 6;
inline constexpr std::uint8_t kDefaultRowFill = 0xFF;

// Packet: 0x40, data count, up to 60 data bytes, filler. Five packets carry
// one 256-byte page: four of 60 bytes and one of 16.
inline constexpr std::uint8_t kPacketStart = 0x40;
inline constexpr std::uint8_t kPageEndFiller = 0xFF;  // packet 4 of every page but the last
inline constexpr int kPacketSize = 62;
inline constexpr int kPacketsPerPage = 5;
inline constexpr int kPacketDataBytes = 60;
inline constexpr int kPageSize = 256;

// FrameA goes out after the last packet of areas 0 and 4.
inline constexpr std::array<std::uint8_t, 6> kFrameA = {0x41, 0x01, 0x00, 0x00, 0x00, 0x00};
// FrameB: 'B', 0x01, target code, 0x00. It goes out whenever a target is chosen.
inline constexpr std::uint8_t kFrameBMark = 0x42;
inline constexpr std::uint8_t kFrameBVersion = 0x01;

}  // namespace device
