#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/ImageFile.h"

// Where a board's own value lies in the image, and its bytes laid in.

// Why a field of `bytes` bytes at `address` cannot hold a board's value in
// this image: it is not wholly inside one present area, or the load left out
// or moved the file's data there. Nothing when it can.
std::optional<std::string> UnitFieldProblem(const LoadedImage& image, std::int64_t address,
                                            std::size_t bytes);

// The areas that hold any byte of the field, in index order.
std::vector<int> AreasHoldingField(const MemoryAreaArray& areas, std::int64_t address,
                                   std::size_t bytes);

// Lays `bytes` in at `address`, in every area that holds the address: where
// two areas hold the same addresses both are sent, and whichever the
// programmer keeps holds the value.
void PatchUnit(MemoryAreaArray& areas, std::int64_t address, std::span<const std::uint8_t> bytes);

// A piece of the field in one packet of the download.
struct FieldInPacket {
  int area = 0;
  std::int64_t page = 0;
  int packet = 0;                // within the page
  int offset = 0;                // of the piece's first byte within the packet's 62
  int bytes = 0;                 // of the field in this packet
  std::int64_t fieldOffset = 0;  // of the piece's first byte within the field
};

// The packets that carry the field, area by area in the order they are sent.
std::vector<FieldInPacket> PacketsHoldingField(const MemoryAreaArray& areas, std::int64_t address,
                                               std::size_t bytes);
