#include "image/ImageFile.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "image/LineReader.h"
#include "image/OtherRecordTally.h"
#include "image/RecordPlacer.h"
#include "image/SRecordLine.h"
#include "image/TextBytes.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

ImageFileLoad Fail(const std::string& fileName, std::int64_t line, std::string reason) {
  return {std::nullopt, {fileName, line, std::move(reason)}};
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// ":LLAAAATT...CC", eleven characters at least.
bool IsIntelHexRecord(std::string_view line) {
  if (line.size() < 11 || line[0] != ':') return false;
  for (const char c : line.substr(1)) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

// A record of another type than S2: "S" and its type digit.
bool IsOtherRecord(std::string_view line) {
  return line.size() >= 2 && (line[0] == 'S' || line[0] == 's') && line[1] >= '0' && line[1] <= '9';
}

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text.substr(0, 2)) quoted += c;
  return quoted + "'";
}

// Reads the lines after the header: S2 records are checked and placed, the
// other record types checked and counted; anything else fails the load.
class RecordLines {
 public:
  std::optional<std::string> Take(std::string_view line, std::int64_t number) {
    line = WithoutTrailingBlanks(line);
    if (line.empty()) return std::nullopt;
    // Before the S2 check: an Intel HEX line ":20..." has 2 as its second character.
    if (IsIntelHexRecord(line)) {
      return std::string(
          "an Intel HEX record: the file is Intel HEX, not Motorola S-records; convert it with "
          "srec_cat IN.hex -intel -o OUT.mot -address-length=3");
    }
    if (IsDataRecord(line)) {
      if (auto fault = FindLineFault(line)) return fault;
      ReadDataRecord(line, record_);
      placer_.Place(record_, number);  // a record without data is passed over
      s2RecordSeen_ = true;
      return std::nullopt;
    }
    if (!IsOtherRecord(line)) {
      return "not an S-record: the line begins with " + Quoted(line) +
             ", not with S and a record type 0-9";
    }
    if (line[1] == '4') return std::string("S4 is not a record type of S-record files");
    if (auto fault = FindLineFault(line)) return fault;
    others_.Add(line[1], CountOf(line), number);
    return std::nullopt;
  }

  LoadedImage Finish() {
    LoadedImage image;
    image.areas = placer_.TakeAreas();
    image.dropped = placer_.TakeDropped();
    image.dropped.otherRecords = others_.Entries(s2RecordSeen_);
    image.dropped.relocated = placer_.Relocated();
    image.highPageFill = placer_.HighPageFill();
    return image;
  }

 private:
  RecordPlacer placer_;
  OtherRecordTally others_;
  DataRecord record_;
  bool s2RecordSeen_ = false;
};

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
  if (LooksLikeUtf16(line)) {
    return Fail(fileName, 1, "a UTF-16 text file; save it as plain ASCII text");
  }

  EndOfFilePadding padding;
  RecordLines records;
  do {
    const std::int64_t number = reader.LineNumber();
    if (auto fault = padding.Cut(line, number)) return Fail(fileName, fault->line, fault->reason);
    if (number == 1) {  // the header: not read as a record, but it must be text
      if (auto binary = FindBinaryByte(line)) return Fail(fileName, number, *binary);
      continue;
    }
    // A line that passes as a record is hexadecimal or blank after its first
    // character, so only a line that fails is searched for bytes that are no
    // text, which say more about it than the record check can.
    auto fault = records.Take(line, number);
    if (auto binary = FindBinaryByte(fault ? line : line.substr(0, 1))) {
      return Fail(fileName, number, *binary);
    }
    if (fault) return Fail(fileName, number, *fault);
  } while (reader.Next(line));

  if (reader.Error() != 0) {
    return Fail(fileName, reader.LineNumber() + 1,
                std::string("cannot read: ") + std::strerror(reader.Error()));
  }
  return {records.Finish(), {}};
}
