#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kAreaCount = 5;

// One area of the loaded image. A start address of 0 means the area is absent,
// so an area whose first byte lies at address 0 counts as absent too.
struct MemoryArea {
  std::int64_t startAddress = 0;
  std::vector<std::uint8_t> data;  // byte i belongs at startAddress + i
  std::int64_t byteCount = 0;      // set once the load is complete; 0 for an absent area

  bool IsPresent() const { return startAddress != 0; }
  bool operator==(const MemoryArea&) const = default;
};

using MemoryAreaArray = std::array<MemoryArea, kAreaCount>;

inline std::int64_t PageCountOf(std::int64_t byteCount) { return (byteCount + 255) / 256; }
