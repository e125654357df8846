#include "image/ImageFile.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "image/LineReader.h"
#include "image/OtherRecordTally.h"
#include "image/PageAlignment.h"
#include "image/RecordPlacer.h"
#include "image/SRecordLine.h"
#include "image/TextBytes.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

ImageFileLoad Fail(const std::string& fileName, std::int64_t line, Phrase reason) {
  return {std::nullopt, {fileName, line, std::move(reason)}};
}

Phrase CannotRead(int error) {
  return Phrase("ImageFile", "cannot read: %1").Arg(std::strerror(error));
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

// Only 'S' starts a record: "S" and its type digit.
bool IsRecord(std::string_view line) {
  return line.size() >= 2 && line[0] == 'S' && line[1] >= '0' && line[1] <= '9';
}

bool IsDataType(char type) { return type == '1' || type == '2' || type == '3'; }
bool IsEndType(char type) { return type == '7' || type == '8' || type == '9'; }
bool IsCountType(char type) { return type == '5' || type == '6'; }

// The number of data records an S5 (16 bits) or S6 (24 bits) record counts,
// for a line that passed the line check.
std::int64_t CountedRecords(std::string_view line) {
  return HexValue(line.substr(4, line[1] == '5' ? 4 : 6));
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
  // The first line is the file's header and is never loaded; a data record
  // there is reported, so that its bytes do not vanish in silence.
  void TakeHeader(std::string_view line) {
    line = WithoutTrailingBlanks(line);
    if (!IsRecord(line) || !IsDataType(line[1]) || FindLineFault(line)) return;
    NoteEnding(line, 1);
    if (line[1] != '2') {
      others_.Add(line[1], CountOf(line), 1);
      return;
    }
    ReadDataRecord(line, record_);
    if (record_.length > 0) {
      headerData_ =
          DroppedData{DroppedData::Kind::DataOnHeaderLine, record_.address, record_.length, 1};
    }
  }

  std::optional<Phrase> Take(std::string_view line, std::int64_t number) {
    line = WithoutTrailingBlanks(line);
    if (line.empty()) return std::nullopt;
    // Before the S2 check: an Intel HEX line ":20..." has 2 as its second character.
    if (IsIntelHexRecord(line)) {
      return Phrase("ImageFile",
                    "an Intel HEX record: the file is Intel HEX, not Motorola S-records; convert "
                    "it with srec_cat IN.hex -intel -o OUT.mot -address-length=3");
    }
    if (!IsRecord(line)) {
      return Phrase("ImageFile",
                    "not an S-record: the line begins with %1, not with S and a record type 0-9")
          .Arg(Quoted(line));
    }
    if (line[1] == '4') return Phrase("ImageFile", "S4 is not a record type of S-record files");
    if (auto fault = FindLineFault(line)) return fault;
    NoteEnding(line, number);
    if (line[1] == '2') {
      ReadDataRecord(line, record_);
      placer_.Place(record_, number);  // a record without data is passed over
      s2RecordSeen_ = true;
      return std::nullopt;
    }
    others_.Add(line[1], CountOf(line), number);
    return std::nullopt;
  }

  LoadedImage Finish() {
    LoadedImage image;
    image.areas = placer_.TakeAreas();
    DroppedDataList placed = placer_.TakeDropped();
    DroppedDataList& report = image.dropped;
    if (headerData_) report.Add(*headerData_);
    for (const DroppedData& entry : placed.listed) report.Add(entry);
    report.unlistedEntries += placed.unlistedEntries;
    report.unlistedBytes += placed.unlistedBytes;
    report.otherRecords = others_.Entries(s2RecordSeen_);
    report.relocated = placer_.Relocated();
    if (lastEndLine_ <= lastDataLine_) report.missingEnd = MissingEndRecord{lastDataLine_};
    image.highPageFill = placer_.HighPageFill();
    PlaceAreasOnPages(image.areas, placer_.StartLines(), report);
    return image;
  }

 private:
  // A file cut short at a line boundary loses its last lines: what closes a
  // whole file is an end record (S7, S8, S9) after the last data record, or
  // a record count (S5, S6) that counts every data record since the header,
  // which is how srec_cat closes a file that names no start address. A header
  // record inside the file begins another file joined to it.
  void NoteEnding(std::string_view line, std::int64_t number) {
    const char type = line[1];
    if (type == '0') dataRecords_ = 0;
    if (IsDataType(type)) {
      lastDataLine_ = number;
      ++dataRecords_;
    }
    const bool countsAll =
        IsCountType(type) &&
        CountedRecords(line) == dataRecords_ % (type == '5' ? 0x10000 : 0x1000000);
    if (IsEndType(type) || countsAll) lastEndLine_ = number;
  }

  RecordPlacer placer_;
  OtherRecordTally others_;
  DataRecord record_;
  bool s2RecordSeen_ = false;
  std::optional<DroppedData> headerData_;
  std::int64_t lastDataLine_ = 0;  // of the last S1, S2 or S3 record
  std::int64_t dataRecords_ = 0;
  std::int64_t lastEndLine_ = 0;  // of the last record that closes the file
};

// Passes over the rest of a line longer than the bound: padding once it has
// begun, else blanks after a record. Anything else fails the load.
std::optional<EndOfFilePadding::Fault> PassOverRestOfLine(LineReader& reader,
                                                          const EndOfFilePadding& padding,
                                                          std::string_view line,
                                                          std::int64_t number) {
  if (padding.Began()) {
    if (reader.SkipRestOfLine(IsPaddingByte)) return padding.TextAfter(number);
    return std::nullopt;
  }
  if (auto binary = FindBinaryByte(line)) return EndOfFilePadding::Fault{number, *binary};
  if (const auto stop = reader.SkipRestOfLine(IsBlankByte)) {
    if (!IsTextByte(stop->value)) {
      return EndOfFilePadding::Fault{number, NotTextReason(stop->value, stop->column)};
    }
    return EndOfFilePadding::Fault{
        number,
        Phrase("ImageFile", "line longer than %1 characters: no S-record line is longer than 514")
            .Arg(std::to_string(kMaxLineLength))};
  }
  return std::nullopt;
}

}  // namespace

std::string LoadFailure::Describe(Wording words) const {
  if (line > 0) {
    return Phrase("ImageFile", "%1, line %2: %3")
        .Arg(file)
        .Arg(std::to_string(line))
        .Arg(reason.In(words))
        .In(words);
  }
  return file + ": " + reason.In(words);
}

ImageFileLoad LoadImageFile(const std::string& fileName) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
  if (!file) {
    return Fail(fileName, 0, Phrase("ImageFile", "cannot open: %1").Arg(std::strerror(errno)));
  }

  struct stat status {};
  if (fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
    return Fail(fileName, 0, Phrase("ImageFile", "is a directory, not a file"));
  }

  return LoadImageStream(file.get(), fileName);
}

ImageFileLoad LoadImageStream(std::FILE* file, const std::string& fileName) {
  LineReader reader(file, kMaxLineLength);
  std::string_view line;
  if (!reader.Next(line)) {
    if (reader.Error() != 0) {
      return Fail(fileName, 0, CannotRead(reader.Error()));
    }
    return Fail(fileName, 0, Phrase("ImageFile", "the file is empty"));
  }
  if (LooksLikeUtf16(line)) {
    return Fail(fileName, 1,
                Phrase("ImageFile", "a UTF-16 text file; save it as plain ASCII text"));
  }

  EndOfFilePadding padding;
  RecordLines records;
  std::string cutLine;  // the part held of a line longer than the bound
  do {
    const std::int64_t number = reader.LineNumber();
    if (auto fault = padding.Cut(line, number)) return Fail(fileName, fault->line, fault->reason);
    if (reader.Cut()) {
      cutLine.assign(line);  // passing over the rest reuses the reader's buffer
      if (auto fault = PassOverRestOfLine(reader, padding, cutLine, number)) {
        return Fail(fileName, fault->line, fault->reason);
      }
      line = cutLine;
    }
    if (number == 1) {  // the header: not read as a record, but it must be text
      if (auto binary = FindBinaryByte(line)) return Fail(fileName, number, *binary);
      records.TakeHeader(line);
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
    return Fail(fileName, reader.LineNumber() + 1, CannotRead(reader.Error()));
  }
  return {records.Finish(), {}};
}
