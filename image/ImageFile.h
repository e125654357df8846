#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "image/DroppedData.h"
#include "image/MemoryAreas.h"

// Why a file could not be loaded; line is 0 when the file as a whole is at fault.
struct LoadFailure {
  std::string file;
  std::int64_t line = 0;
  std::string reason;

  std::string Describe() const;  // "FILE, line N: reason" or "FILE: reason"
};

struct LoadedImage {
  MemoryAreaArray areas;  // start addresses and data; byte counts not yet set
  DroppedDataList dropped;
};

struct ImageFileLoad {
  std::optional<LoadedImage> image;  // empty when the load failed
  LoadFailure failure;
};

// Reads a ".mot" file: the first line is skipped unexamined, S2 records are
// checked and placed, every other line is passed over. A record that fails
// its line check fails the whole load, so that a corrupt file is never flashed.
ImageFileLoad LoadImageFile(const std::string& fileName);

// The same for a file already open; `fileName` names it in a failure.
ImageFileLoad LoadImageStream(std::FILE* file, const std::string& fileName);
