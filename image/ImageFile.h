#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "image/DroppedData.h"
#include "image/MemoryAreas.h"
#include "image/Wording.h"

// Why a file could not be loaded; line is 0 when the file as a whole is at fault.
struct LoadFailure {
  std::string file;
  std::int64_t line = 0;
  Phrase reason;

  // "FILE, line N: reason" or "FILE: reason"; in English for records and
  // machine-readable output, in the operator's words for a window.
  std::string Describe(Wording words = InEnglish) const;
};

struct LoadedImage {
  MemoryAreaArray areas;  // start addresses and data; byte counts not yet set
  DroppedDataList dropped;
  std::int64_t highPageFill = 0;  // 0xFF bytes in area 1 that no record supplied
};

struct ImageFileLoad {
  std::optional<LoadedImage> image;  // empty when the load failed
  LoadFailure failure;
};

// No S-record line is longer than 514 characters (S, the type, a count of FF
// and 255 bytes); a line may be followed by spaces and tabs, and the file by
// padding. Of a longer line the loader holds only this much: the rest must be
// blanks (or padding), or the file is refused.
inline constexpr std::size_t kMaxLineLength = 1024;

// Reads a ".mot" file: the first line is a header and only has to be text; S2
// records are checked and placed; records of other types are checked and, when
// they hold data, counted in the report; blank lines are passed over. A record
// that fails its line check, or a line that is no S-record, fails the whole
// load, so that a corrupt file is never flashed. Memory stays bounded on any
// input: the image, and one line of kMaxLineLength.
ImageFileLoad LoadImageFile(const std::string& fileName);

// The same for a file already open; `fileName` names it in a failure.
ImageFileLoad LoadImageStream(std::FILE* file, const std::string& fileName);
