#pragma once

#include <string>

#include "image/ImageFile.h"

// A firmware file loaded as File > Open loads it, and the SHA-256 of the very
// bytes the loader read: the record of a download names the file that made
// its image, even when the file has been replaced since.
struct HashedImageLoad {
  ImageFileLoad load;
  std::string sha256;  // as sha256sum prints it; empty when the load failed
};

// Loads `fileName` as LoadImageFile does, with the same failures, hashing
// every byte on its way to the loader.
HashedImageLoad LoadHashedImageFile(const std::string& fileName);
