#include "station/StationFirmware.h"

#include <QCryptographicHash>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "image/LoadReport.h"
#include "prepare/DownloadPlan.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

FirmwareRead Refuse(FirmwareRefusal refusal, std::string error) {
  return {std::nullopt, refusal, std::move(error)};
}

std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

std::string Sha256Hex(const std::uint8_t* data, std::size_t size) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(data, static_cast<qsizetype>(size)), QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

FirmwareRead ReadStationFirmware(const std::string& path, const std::string& expectedSha256,
                                 bool strict) {
  std::ifstream file(path, std::ios::binary);
  if (!file || std::filesystem::is_directory(path)) {
    return Refuse(
        FirmwareRefusal::Unreadable,
        path + ": cannot open: " +
            (std::filesystem::is_directory(path) ? "is a directory" : std::strerror(errno)));
  }
  std::ostringstream buffer;
  buffer << file.rdbuf();
  const std::string bytes = buffer.str();
  StationFirmware firmware;
  firmware.path = Absolute(path);
  firmware.sha256 = Sha256Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (!expectedSha256.empty() && firmware.sha256 != expectedSha256) {
    return Refuse(FirmwareRefusal::WrongFile, path + ": SHA-256 " + firmware.sha256 +
                                                  " is not the expected " + expectedSha256 +
                                                  "; this is not the firmware release to flash");
  }

  // An empty file cannot be opened in memory; the loader says what is wrong.
  std::unique_ptr<std::FILE, FileCloser> memory(
      bytes.empty() ? std::fopen("/dev/null", "rb")
                    : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
  ImageFileLoad load = LoadImageStream(memory.get(), path);
  if (!load.image) {
    return Refuse(FirmwareRefusal::Unreadable, "errore lettura: " + load.failure.Describe());
  }
  firmware.image = std::move(*load.image);
  firmware.warnings = DescribeDropped(firmware.image.dropped);
  if (strict && !firmware.warnings.empty()) {
    return Refuse(FirmwareRefusal::Strict, path + ": the load left data out (" +
                                               firmware.warnings.front() +
                                               (firmware.warnings.size() > 1 ? ", and more" : "") +
                                               "); --strict refuses such a file");
  }
  switch (CheckDownloadable(firmware.image.areas)) {
    case Downloadable::Yes:
      break;
    case Downloadable::Empty:
      return Refuse(FirmwareRefusal::NotDownloadable,
                    path + ": the file holds no data that can be downloaded");
    case Downloadable::NotLeading:
      return Refuse(FirmwareRefusal::NotDownloadable,
                    path + ": an area before a present area is absent; it cannot be downloaded");
  }
  firmware.areas = AreaDigestsOf(firmware.image.areas);
  return {std::move(firmware), FirmwareRefusal::None, {}};
}
