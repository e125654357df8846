#pragma once

#include <cstdint>
#include <string>

#include "image/DroppedData.h"
#include "image/ImageFile.h"

class Generico;
class WindowOperations;

inline constexpr std::int16_t kImageReadLoaded = 0;
inline constexpr std::int16_t kImageReadFailed = 255;

struct ImageReadResult {
  std::int16_t status = kImageReadLoaded;
  LoadFailure failure;      // why, when status is not 0
  DroppedDataList dropped;  // what the layout rules left out of a loaded image
};

// Loads a firmware file into `generico`: the areas, "File Corretto" (with the
// areas and anything left out in its details), the byte counts, the table of
// target 0, the packets of every present area, and finally
// Inizializza_trasmissione. A file that cannot be loaded changes nothing.
ImageReadResult ImageRead(Generico& generico, WindowOperations& window,
                          const std::string& fileName);

// The same sequence for a file already read: commits a successful load and
// prepares the download, or reports the failure and changes nothing.
ImageReadResult CompleteImageRead(Generico& generico, WindowOperations& window, ImageFileLoad load);
