/*
 * Reads a station's firmware file once and either accepts it or says why not. LoadHashedImageFile
 * yields the image and its SHA-256 from one pass over the same bytes. The checks then run in a
 * fixed order: the file loads, its hash matches any expected one, strict mode finds no load
 * warnings, and the areas can be downloaded. The first check that fails returns a FirmwareRead
 * holding only the refusal kind and a one-line error. Only a file that passes every check is
 * returned, with its absolute path, hash, image, warnings and area digests filled in.
 */
#include "station/StationFirmware.h"

#include <QCryptographicHash>
#include <filesystem>

#include "image/LoadReport.h"
#include "image/Wording.h"
#include "log/HashedImageLoad.h"
#include "prepare/DownloadPlan.h"

namespace {

FirmwareRead Refuse(FirmwareRefusal refusal, std::string error) {
  return {std::nullopt, refusal, std::move(error)};
}

// Falls back to the path as given when std::filesystem::absolute fails. Otherwise lexical
// normalising drops "." and ".." without touching the disk, so "/srv/fw/../fw/a.mot" becomes
// "/srv/fw/a.mot".
std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

// QByteArray::toHex writes lower-case digits, so the result is 64 lower-case characters for any
// input, including an empty one.
std::string Sha256Hex(const std::uint8_t* data, std::size_t size) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(data, static_cast<qsizetype>(size)), QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

FirmwareRead ReadStationFirmware(const std::string& path, const std::string& expectedSha256,
                                 bool strict) {
  // One pass over the file, in bounded memory: the image and the SHA-256 come
  // from the same bytes, whatever happens to the file afterwards.
  HashedImageLoad hashed = LoadHashedImageFile(path);
  ImageFileLoad& load = hashed.load;
  if (!load.image) {
    return Refuse(FirmwareRefusal::Unreadable,
                  "errore lettura: " + load.failure.Describe(OperatorWording()));
  }
  StationFirmware firmware;
  firmware.path = Absolute(path);
  firmware.sha256 = hashed.sha256;
  // An empty expectation accepts any file. The comparison is exact, so a mixed-case expectation
  // must already be lower case, as ResolveStationSetup makes it.
  if (!expectedSha256.empty() && firmware.sha256 != expectedSha256) {
    return Refuse(FirmwareRefusal::WrongFile,
                  Phrase("StationFirmware",
                         "%1: SHA-256 %2 is not the expected %3; this is not the firmware release "
                         "to flash")
                      .Arg(path)
                      .Arg(firmware.sha256)
                      .Arg(expectedSha256)
                      .ForOperator());
  }
  firmware.image = std::move(*load.image);
  firmware.warnings = DescribeDropped(firmware.image.dropped, OperatorWording());
  if (strict && !firmware.warnings.empty()) {
    // The first warning is shown and the rest are only counted: three warnings give the first one
    // with "(and 2 more)".
    const std::size_t more = firmware.warnings.size() - 1;
    Phrase refusal = more > 0 ? Phrase("StationFirmware",
                                       "%1: the load warns: %2 (and %3 more); --strict refuses "
                                       "such a file")
                              : Phrase("StationFirmware",
                                       "%1: the load warns: %2; --strict refuses such a file");
    return Refuse(
        FirmwareRefusal::Strict,
        refusal.Arg(path).Arg(firmware.warnings.front()).Arg(std::to_string(more)).ForOperator());
  }
  // Strict mode refuses before this check runs, so a file that both warns and cannot be downloaded
  // is reported as a Strict refusal.
  switch (CheckDownloadable(firmware.image.areas)) {
    case Downloadable::Yes:
      break;
    case Downloadable::Empty:
      return Refuse(FirmwareRefusal::NotDownloadable,
                    Phrase("StationFirmware", "%1: the file holds no data that can be downloaded")
                        .Arg(path)
                        .ForOperator());
    case Downloadable::NotLeading:
      return Refuse(FirmwareRefusal::NotDownloadable,
                    Phrase("StationFirmware",
                           "%1: an area before a present area is absent; it cannot be downloaded")
                        .Arg(path)
                        .ForOperator());
  }
  // Digests are computed only for an image that passed every check.
  firmware.areas = AreaDigestsOf(firmware.image.areas);
  return {std::move(firmware), FirmwareRefusal::None, {}};
}
