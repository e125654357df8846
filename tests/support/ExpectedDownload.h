#pragma once

#include <cstdint>
#include <vector>

#include "image/ImageFile.h"
#include "prepare/Generico.h"

// The writes of a download started from the window, in order, from the loaded
// image: FrameB 42 01 08 00, default rows 0 to 3 of target 7, then per present
// area its row of target 7 and every packet of every page, FrameA after areas
// 0 and 4.
std::vector<std::vector<std::uint8_t>> ExpectedDownloadWrites(const Generico& loaded);

// The same for an image already read, as a download of it from the window
// loads it; empty when it cannot be loaded.
std::vector<std::vector<std::uint8_t>> ExpectedDownloadWrites(const LoadedImage& image);

std::vector<std::uint8_t> Flatten(const std::vector<std::vector<std::uint8_t>>& writes);
