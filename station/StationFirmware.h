#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/ImageFile.h"
#include "log/DownloadRecord.h"

// The firmware of a station, read once: every slot of every round sends this
// image, whatever happens to the file afterwards.
struct StationFirmware {
  std::string path;    // absolute
  std::string sha256;  // of the file's bytes, as sha256sum prints it
  LoadedImage image;
  std::vector<AreaDigest> areas;
  std::vector<std::string> warnings;  // of the load: data left out or moved, and the like
};

enum class FirmwareRefusal {
  None,
  Unreadable,       // the file cannot be loaded
  WrongFile,        // its SHA-256 is not the one expected
  Strict,           // the load reported something and strict mode is on
  NotDownloadable,  // nothing to send, or an absent area before a present one
};

struct FirmwareRead {
  std::optional<StationFirmware> firmware;
  FirmwareRefusal refusal = FirmwareRefusal::None;
  std::string error;  // one line, when refused
};

// Reads and checks the firmware before anything is sent to any slot. The file
// is read once; the SHA-256 and the image come from the same bytes.
FirmwareRead ReadStationFirmware(const std::string& path, const std::string& expectedSha256,
                                 bool strict);

std::string Sha256Hex(const std::uint8_t* data, std::size_t size);
