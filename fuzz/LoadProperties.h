#pragma once

// Properties that every load must have, checked by the fuzzer on arbitrary
// input and by the tests on real srec_cat files:
//
// - Conservation: every data byte of every well-formed S2 record (the header
//   line's too) is either in a present area or counted in the dropped-data
//   report, and the S1 and S3 records the report lists are exactly those of
//   the file.
// - Own addresses: every byte is sent at its own address or reported. Each
//   present area starts on a 256-byte page, the only start the device can be
//   told; the S2 bytes of the file that the device does not receive at their
//   addresses are no more than the report's left-out and moved bytes; and
//   every address the device receives twice with different bytes lies in a
//   reported overlap.
// - End record: the report says the end record is missing exactly when no
//   S7, S8 or S9 record, nor a record count of all data records since the
//   header, follows the last data record.
// - Packets: the packets of each present area carry exactly its bytes.
// - Damage shows: changing one character of a data line of a file that loads
//   fails the load, adds an entry to the report, or leaves the image unchanged.
//
// The file is cut into lines and records here on its own, from the text, so
// that the loader's reading is checked against an independent count.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "image/ImageFile.h"
#include "image/LoadReport.h"
#include "image/SRecordLine.h"
#include "prepare/Generico.h"

namespace load_properties {

// Loads `text` as a file's content.
inline ImageFileLoad LoadText(std::string_view text) {
  static char empty = 0;
  std::FILE* file = text.empty() ? fmemopen(&empty, 1, "r")
                                 : fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (file == nullptr) return {std::nullopt, {"text", 0, Phrase::AsItIs("fmemopen failed")}};
  if (text.empty()) std::fgetc(file);  // an empty file
  ImageFileLoad load = LoadImageStream(file, "text");
  std::fclose(file);
  return load;
}

// The lines of `text`, each ended by LF, CR LF or a lone CR, without the NUL
// and 0x1A padding (and the line ends among it) at the end of the file.
inline std::vector<std::string_view> Lines(std::string_view text) {
  const std::size_t end = text.find_last_not_of(std::string_view("\0\x1A\r\n", 4));
  text = text.substr(0, end == std::string_view::npos ? 0 : end + 1);
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t at = text.find_first_of("\r\n", begin);
    if (at == std::string_view::npos) at = text.size();
    lines.push_back(text.substr(begin, at - begin));
    begin = at + (text.substr(at, 2) == "\r\n" ? 2 : 1);
  }
  return lines;
}

struct RecordTally {
  std::int64_t s2Bytes = 0;  // data bytes of well-formed S2 records
  std::int64_t s1Records = 0;
  std::int64_t s1Bytes = 0;
  std::int64_t s3Records = 0;
  std::int64_t s3Bytes = 0;
};

// The well-formed records of a line, the header's included; only 'S' starts one.
inline bool IsWellFormedRecord(std::string_view line) {
  return line.size() >= 2 && line[0] == 'S' && !FindLineFault(line);
}

// Counts the data records of every line, the header's included.
inline RecordTally TallyRecords(std::string_view text) {
  RecordTally tally;
  for (std::string_view line : Lines(text)) {
    line = WithoutTrailingBlanks(line);
    if (!IsWellFormedRecord(line)) continue;
    const std::int64_t count = CountOf(line);
    if (line[1] == '2') {
      tally.s2Bytes += std::max<std::int64_t>(count - 4, 0);
    } else if (line[1] == '1') {
      ++tally.s1Records;
      tally.s1Bytes += std::max<std::int64_t>(count - 3, 0);
    } else if (line[1] == '3') {
      ++tally.s3Records;
      tally.s3Bytes += std::max<std::int64_t>(count - 5, 0);
    }
  }
  return tally;
}

// Bytes in the present areas that came from records (area 1's fill and the
// padding before areas that begin inside a page aside).
inline std::int64_t PlacedBytes(const LoadedImage& image) {
  std::int64_t bytes = -image.highPageFill - image.dropped.PaddingBytes();
  for (const MemoryArea& area : image.areas) {
    if (area.IsPresent()) bytes += static_cast<std::int64_t>(area.data.size());
  }
  return bytes;
}

inline std::optional<std::string> CheckConservation(std::string_view text,
                                                    const LoadedImage& image) {
  const RecordTally tally = TallyRecords(text);
  const std::int64_t placed = PlacedBytes(image);
  const std::int64_t dropped = image.dropped.S2Bytes();
  if (placed + dropped != tally.s2Bytes) {
    return "S2 data bytes: " + std::to_string(tally.s2Bytes) + " in the file, " +
           std::to_string(placed) + " placed + " + std::to_string(dropped) + " reported";
  }
  RecordTally reported;
  for (const OtherRecords& entry : image.dropped.otherRecords) {
    if (entry.type == '1') {
      reported.s1Records = entry.records;
      reported.s1Bytes = entry.bytes;
    } else if (entry.type == '3') {
      reported.s3Records = entry.records;
      reported.s3Bytes = entry.bytes;
    }
  }
  if (reported.s1Records != tally.s1Records || reported.s1Bytes != tally.s1Bytes ||
      reported.s3Records != tally.s3Records || reported.s3Bytes != tally.s3Bytes) {
    return "S1/S3 records: the file holds " + std::to_string(tally.s1Records) + "/" +
           std::to_string(tally.s3Records) + " with " + std::to_string(tally.s1Bytes) + "/" +
           std::to_string(tally.s3Bytes) + " bytes, the report lists " +
           std::to_string(reported.s1Records) + "/" + std::to_string(reported.s3Records) +
           " with " + std::to_string(reported.s1Bytes) + "/" + std::to_string(reported.s3Bytes);
  }
  return std::nullopt;
}

// Where the device puts byte i of a present area: its row gives only the
// page of the area's start.
inline std::int64_t DeviceAddress(const MemoryArea& area, std::size_t i) {
  return ((area.startAddress >> 8) & 0xFFFF) * 256 + static_cast<std::int64_t>(i);
}

inline bool DeviceReceives(const LoadedImage& image, std::int64_t address, std::uint8_t value) {
  for (const MemoryArea& area : image.areas) {
    if (!area.IsPresent() || area.data.empty()) continue;
    const std::int64_t offset = address - DeviceAddress(area, 0);
    if (offset >= 0 && offset < static_cast<std::int64_t>(area.data.size()) &&
        area.data[static_cast<std::size_t>(offset)] == value) {
      return true;
    }
  }
  return false;
}

inline bool InReportedOverlap(const LoadedImage& image, std::int64_t address) {
  for (const AreaOverlap& overlap : image.dropped.overlaps) {
    if (address >= overlap.first && address <= overlap.last) return true;
  }
  return false;
}

inline std::optional<std::string> CheckOwnAddresses(std::string_view text,
                                                    const LoadedImage& image) {
  for (int index = 0; index < kAreaCount; ++index) {
    const MemoryArea& area = image.areas[index];
    if (area.IsPresent() && area.startAddress % 256 != 0) {
      return "area " + std::to_string(index) + " starts at " + std::to_string(area.startAddress) +
             ", inside a page: the device would put its bytes elsewhere";
    }
  }
  std::int64_t elsewhere = 0;
  for (std::string_view line : Lines(text)) {
    line = WithoutTrailingBlanks(line);
    if (!IsWellFormedRecord(line) || line[1] != '2') continue;
    const DataRecord record = ReadDataRecord(line);
    for (std::size_t i = 0; i < record.bytes.size(); ++i) {
      const std::int64_t address = record.address + static_cast<std::int64_t>(i);
      if (!DeviceReceives(image, address, record.bytes[i])) ++elsewhere;
    }
  }
  const std::int64_t reported =
      image.dropped.S2Bytes() + (image.dropped.relocated ? image.dropped.relocated->bytes : 0);
  if (elsewhere > reported) {
    return std::to_string(elsewhere) + " S2 bytes do not reach their own address, and only " +
           std::to_string(reported) + " are reported as left out or moved";
  }
  for (int earlier = 0; earlier < kAreaCount; ++earlier) {
    const MemoryArea& a = image.areas[earlier];
    if (!a.IsPresent()) continue;
    for (int later = earlier + 1; later < kAreaCount; ++later) {
      const MemoryArea& b = image.areas[later];
      if (!b.IsPresent()) continue;
      for (std::size_t i = 0; i < b.data.size(); ++i) {
        const std::int64_t offset = DeviceAddress(b, i) - DeviceAddress(a, 0);
        if (offset < 0 || offset >= static_cast<std::int64_t>(a.data.size())) continue;
        if (a.data[static_cast<std::size_t>(offset)] != b.data[i] &&
            !InReportedOverlap(image, DeviceAddress(b, i))) {
          return "areas " + std::to_string(earlier) + " and " + std::to_string(later) +
                 " send different bytes to " + std::to_string(DeviceAddress(b, i)) +
                 ", and no overlap is reported";
        }
      }
    }
  }
  return std::nullopt;
}

inline std::optional<std::string> CheckEndRecord(std::string_view text, const LoadedImage& image) {
  std::int64_t number = 0;
  std::int64_t lastData = 0;
  std::int64_t lastEnd = 0;
  std::int64_t dataRecords = 0;
  for (std::string_view line : Lines(text)) {
    ++number;
    line = WithoutTrailingBlanks(line);
    if (!IsWellFormedRecord(line)) continue;
    const char type = line[1];
    if (type == '0' && number > 1) dataRecords = 0;
    if (type == '1' || type == '2' || type == '3') {
      lastData = number;
      ++dataRecords;
    } else if (number > 1 && (type == '7' || type == '8' || type == '9')) {
      lastEnd = number;
    } else if (number > 1 && type == '5' &&
               HexValue(line.substr(4, 4)) == static_cast<std::uint32_t>(dataRecords % 0x10000)) {
      lastEnd = number;
    } else if (number > 1 && type == '6' &&
               HexValue(line.substr(4, 6)) == static_cast<std::uint32_t>(dataRecords % 0x1000000)) {
      lastEnd = number;
    }
  }
  const bool missing = lastEnd <= lastData;
  if (missing != image.dropped.missingEnd.has_value()) {
    return std::string("the end record is ") + (missing ? "missing" : "there") +
           (missing ? ", and the report does not say so" : ", but the report says it is missing");
  }
  return std::nullopt;
}

// Every property of a load that the text alone decides.
inline std::optional<std::string> CheckLoad(std::string_view text, const LoadedImage& image) {
  if (auto fault = CheckConservation(text, image)) return fault;
  if (auto fault = CheckOwnAddresses(text, image)) return fault;
  return CheckEndRecord(text, image);
}

// The data bytes of the packets, read in order, are the area's bytes.
inline std::optional<std::string> CheckPackets(const Generico& generico) {
  for (int index = 0; index < kAreaCount; ++index) {
    const MemoryArea& area = generico.MemoryAreas[index];
    if (area.byteCount == 0) continue;
    const PacketSet& packets = generico.AreaPackets[index];
    std::size_t offset = 0;
    for (std::int64_t page = 0; page < packets.PageCount(); ++page) {
      for (int packet = 0; packet < kQz20Programmer.packetsPerPage; ++packet) {
        const PacketBytes bytes = packets.Packet(page, packet);
        if (bytes[0] == 0) continue;
        for (int i = 0; i < bytes[1]; ++i) {
          if (offset >= area.data.size() || area.data[offset++] != bytes[2 + i]) {
            return "area " + std::to_string(index) + ": packet byte " + std::to_string(offset) +
                   " differs from the area";
          }
        }
      }
    }
    if (offset != static_cast<std::size_t>(area.byteCount)) {
      return "area " + std::to_string(index) + ": packets carry " + std::to_string(offset) +
             " of " + std::to_string(area.byteCount) + " bytes";
    }
  }
  return std::nullopt;
}

// What a character of a data line may be damaged into: another digit, the
// other case, a record type, characters that are no digit, blanks, line ends,
// padding and control bytes.
inline std::vector<char> Replacements(char original) {
  std::vector<char> replacements = {'0', '1', '3', '4',  '5',  '7',  '8',  '9',    'G',
                                    'X', ':', ' ', '\t', '\r', '\n', '\0', '\x1A', '\x01'};
  if (original >= '0' && original <= '8') replacements.push_back(static_cast<char>(original + 1));
  if (original >= 'A' && original <= 'F') replacements.push_back(static_cast<char>(original + 32));
  if (original >= 'a' && original <= 'f') replacements.push_back(static_cast<char>(original - 32));
  std::erase(replacements, original);
  return replacements;
}

struct Mutation {
  std::size_t offset;
  char replacement;
};

// Every one-character change of the data lines (S2 records after the header).
inline std::vector<Mutation> DataLineMutations(std::string_view text) {
  std::vector<Mutation> mutations;
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() < 2 || lines[i][1] != '2') continue;
    const auto begin = static_cast<std::size_t>(lines[i].data() - text.data());
    for (std::size_t at = begin; at < begin + lines[i].size(); ++at) {
      for (const char replacement : Replacements(text[at])) mutations.push_back({at, replacement});
    }
  }
  return mutations;
}

inline std::set<std::string> ReportLines(const LoadedImage& image) {
  const std::vector<std::string> lines = DescribeDropped(image.dropped);
  return {lines.begin(), lines.end()};
}

inline bool SameImage(const LoadedImage& a, const LoadedImage& b) {
  for (int index = 0; index < kAreaCount; ++index) {
    if (a.areas[index].startAddress != b.areas[index].startAddress ||
        a.areas[index].data != b.areas[index].data) {
      return false;
    }
  }
  return true;
}

// Every download refuses an image without data, before anything is sent.
inline bool HoldsNoData(const LoadedImage& image) {
  for (int index = 0; index < kAreaCount; ++index) {
    if (!image.areas[index].data.empty()) return false;
  }
  return true;
}

// A damaged file fails, or conserves its bytes and either leaves the image
// unchanged, adds an entry to the report, or holds no data at all (which no
// download sends).
inline std::optional<std::string> CheckMutant(std::string_view mutant, const LoadedImage& original,
                                              const std::set<std::string>& originalReport) {
  const ImageFileLoad load = LoadText(mutant);
  if (!load.image) return std::nullopt;
  if (auto fault = CheckLoad(mutant, *load.image)) return fault;
  if (SameImage(*load.image, original) || HoldsNoData(*load.image)) return std::nullopt;
  const std::set<std::string> report = ReportLines(*load.image);
  if (std::includes(originalReport.begin(), originalReport.end(), report.begin(), report.end())) {
    return "the image changed and the report gained no entry";
  }
  return std::nullopt;
}

// For a file that loads: at most `budget` of its data-line mutations (spread
// evenly over them, starting at `first`), each of which must fail the load,
// add an entry to the report, or leave the image unchanged; a mutant that
// loads must conserve its bytes too.
inline std::optional<std::string> CheckDataLineDamage(std::string_view text, std::size_t budget,
                                                      std::size_t first = 0) {
  const ImageFileLoad original = LoadText(text);
  if (!original.image) return "the file does not load: " + original.failure.Describe();
  const std::set<std::string> originalReport = ReportLines(*original.image);
  const std::vector<Mutation> mutations = DataLineMutations(text);
  if (mutations.empty() || budget == 0) return std::nullopt;
  const std::size_t stride = std::max<std::size_t>(1, mutations.size() / budget);
  std::string mutant(text);
  for (std::size_t n = 0, i = first % mutations.size(); n < budget && n < mutations.size();
       ++n, i = (i + stride) % mutations.size()) {
    const Mutation& mutation = mutations[i];
    mutant[mutation.offset] = mutation.replacement;
    std::optional<std::string> fault = CheckMutant(mutant, *original.image, originalReport);
    mutant[mutation.offset] = text[mutation.offset];
    if (fault) {
      char replacement[8];
      std::snprintf(replacement, sizeof replacement, "0x%02X",
                    static_cast<unsigned char>(mutation.replacement));
      return "byte " + std::to_string(mutation.offset) + " changed to " + replacement + ": " +
             *fault;
    }
  }
  return std::nullopt;
}

}  // namespace load_properties
