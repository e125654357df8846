#pragma once

#include <optional>
#include <string>

#include "image/ImageFile.h"
#include "station/BoardUnits.h"

// A board's value for a dry run (capture, info): the station file's [unit]
// and a value the operator gives, checked as a station checks it, with no
// ledger: nothing is issued.
struct OfflineUnit {
  std::optional<BoardUnit> unit;
  std::string error;   // why not, when unit is empty
  int exitStatus = 0;  // 64 for the station file or the value, 5 for the field
};

OfflineUnit UnitFromStationFile(const std::string& stationFile, const std::string& value,
                                const LoadedImage& image);

// Loads FILE.mot and lays the value in, as a station does for one board.
struct OfflineImage {
  ImageFileLoad load;
  std::optional<BoardUnit> unit;
  std::string error;  // the unit's, when load holds an image but no value could be laid in
  int exitStatus = 0;
};
OfflineImage LoadImageForBoard(const std::string& firmware, const std::string& stationFile,
                               const std::string& value);
