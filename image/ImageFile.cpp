#include "image/ImageFile.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "image/LineReader.h"
#include "image/RecordPlacer.h"
#include "image/SRecordLine.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Tab, LF, VT, FF, CR and the old end-of-file mark SUB may stand in a text file;
// any other control byte means the file is not text.
bool IsTextByte(unsigned char byte) {
  if (byte >= 0x20) return byte != 0x7F;
  return byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r' ||
         byte == 0x1A;
}

std::optional<std::string> FindBinaryByte(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (!IsTextByte(byte)) {
      char text[64];
      std::snprintf(text, sizeof text, "not a text file (byte 0x%02X at column %zu)", byte, i + 1);
      return text;
    }
  }
  return std::nullopt;
}

bool StartsAsUtf16(std::string_view firstLine) {
  return firstLine.size() >= 2 && ((firstLine[0] == '\xFF' && firstLine[1] == '\xFE') ||
                                   (firstLine[0] == '\xFE' && firstLine[1] == '\xFF'));
}

ImageFileLoad Fail(const std::string& fileName, std::int64_t line, std::string reason) {
  return {std::nullopt, {fileName, line, std::move(reason)}};
}

}  // namespace

std::string LoadFailure::Describe() const {
  if (line > 0) return file + ", line " + std::to_string(line) + ": " + reason;
  return file + ": " + reason;
}

ImageFileLoad LoadImageFile(const std::string& fileName) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
  if (!file) return Fail(fileName, 0, std::string("cannot open: ") + std::strerror(errno));

  struct stat status {};
  if (fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
    return Fail(fileName, 0, "is a directory, not a file");
  }

  return LoadImageStream(file.get(), fileName);
}

ImageFileLoad LoadImageStream(std::FILE* file, const std::string& fileName) {
  LineReader reader(file);
  std::string_view line;
  if (!reader.Next(line)) {
    if (reader.Error() != 0) {
      return Fail(fileName, 0, std::string("cannot read: ") + std::strerror(reader.Error()));
    }
    return Fail(fileName, 0, "the file is empty");
  }
  // The first line is a header and is not read as a record; the file must
  // still be text.
  if (StartsAsUtf16(line)) {
    return Fail(fileName, 1, "a UTF-16 text file; save it as plain ASCII text");
  }
  if (auto binary = FindBinaryByte(line)) return Fail(fileName, 1, *binary);

  RecordPlacer placer;
  DataRecord record;
  while (reader.Next(line)) {
    if (auto binary = FindBinaryByte(line)) return Fail(fileName, reader.LineNumber(), *binary);
    if (!IsDataRecord(line)) continue;
    ReadDataRecord(line, record);
    if (record.length <= 0) continue;
    if (auto fault = FindLineFault(line)) return Fail(fileName, reader.LineNumber(), *fault);
    placer.Place(record, reader.LineNumber());
  }
  if (reader.Error() != 0) {
    return Fail(fileName, reader.LineNumber() + 1,
                std::string("cannot read: ") + std::strerror(reader.Error()));
  }
  return {LoadedImage{placer.TakeAreas(), placer.TakeDropped()}, {}};
}
