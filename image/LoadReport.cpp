/*
 * Turns the result of a load (the memory areas, plus the DroppedDataList of what was left out,
 * moved, padded or sent twice) into lines of operator text. Each kind of report item has its own
 * Describe overload in the anonymous namespace. Each one builds a Phrase, fills its %n slots with
 * Arg in slot order and renders it with In(words), so every helper uses the same wording.
 * DescribeAreas, DescribePadding and DescribeDropped each return one string per item. DescribeLoad
 * stacks their lines in that order and joins them with newlines.
 */
#include "image/LoadReport.h"

#include <cstdio>

namespace {

// Prints 0x followed by at least six uppercase hex digits, so 0x8000 becomes "0x008000". The
// 24-character buffer holds any 64-bit value: two prefix characters, at most 16 digits and the
// terminator.
std::string Address(std::int64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(address));
  return text;
}

std::string Bytes(std::int64_t bytes, Wording words) { return ByteCount(bytes).In(words); }

// Gives the rule behind each kind of dropped data; DescribeDropped shows it after the colon of a
// "Not loaded" line. A kind that no case matches yields an empty Phrase.
Phrase Why(DroppedData::Kind kind) {
  switch (kind) {
    case DroppedData::Kind::LaterRun:
      return Phrase("LoadReport", "only the first two runs of consecutive records are loaded");
    case DroppedData::Kind::ExtraHighPageRecord:
      return Phrase("LoadReport", "only the first nine records of 0xFD00-0xFFFF are loaded");
    case DroppedData::Kind::RunAtAddressZero:
      return Phrase("LoadReport", "an area that starts at address 0 is not downloaded");
    case DroppedData::Kind::OverwrittenHighPage:
      return Phrase("LoadReport", "a later record of 0xFD00-0xFFFF writes the same addresses");
    case DroppedData::Kind::ReplacedCarryOver:
      return Phrase("LoadReport",
                    "a later record of 0xFD00-0xFFFF that reaches past 0xFFFF takes their place "
                    "at the start of area 2");
    case DroppedData::Kind::DataOnHeaderLine:
      return Phrase("LoadReport", "the first line of a file is its header and is never loaded");
    case DroppedData::Kind::AreaInPageZero:
      return Phrase("LoadReport",
                    "an area in the first 256-byte page is not downloaded: the device would be "
                    "told its page starts at address 0, which marks an absent area");
  }
  return {};
}

// Names the lost piece for a "Not loaded" line. Runs are named by their first address and whole
// records by their record address. The two high-page kinds name only the lost part of a record,
// still keyed by the record's own address, which is the address stored in the entry.
Phrase What(const DroppedData& entry) {
  switch (entry.kind) {
    case DroppedData::Kind::LaterRun:
    case DroppedData::Kind::RunAtAddressZero:
    case DroppedData::Kind::AreaInPageZero:
      return Phrase("LoadReport", "run from %1").Arg(Address(entry.address));
    case DroppedData::Kind::ExtraHighPageRecord:
    case DroppedData::Kind::DataOnHeaderLine:
      return Phrase("LoadReport", "record at %1").Arg(Address(entry.address));
    case DroppedData::Kind::OverwrittenHighPage:
      return Phrase("LoadReport", "bytes of the record at %1").Arg(Address(entry.address));
    case DroppedData::Kind::ReplacedCarryOver:
      return Phrase("LoadReport", "bytes above 0xFFFF of the record at %1")
          .Arg(Address(entry.address));
  }
  return {};
}

// Explains why a record type other than S2 is not loaded. The "S"+type name is filled in only for
// S5 and S6 and for the default case, which covers S8, S9 and any other type character.
Phrase WhyNotLoaded(char type) {
  const std::string name = std::string("S") + type;
  switch (type) {
    case '0':
      return Phrase("LoadReport", "S0 records hold a header, not firmware");
    case '1':
    case '3':
      return Phrase("LoadReport",
                    "only S2 records (24-bit addresses) are downloaded; convert the file with: "
                    "srec_cat IN.mot -o OUT.mot -address-length=3");
    case '5':
    case '6':
      return Phrase("LoadReport", "%1 records hold a record count, not firmware").Arg(name);
    case '7':
      return Phrase("LoadReport",
                    "S7 records hold a start address, not firmware; S7 ends files of S3 records, "
                    "so in a file without them it may be a damaged S2 record");
    default:
      return Phrase("LoadReport", "%1 records hold a start address, not firmware").Arg(name);
  }
}

std::string Describe(const OtherRecords& entry, Wording words) {
  const std::string type = std::string("S") + entry.type;
  Phrase what = entry.records == 1 ? Phrase("LoadReport", "%1 record (line %2)")
                                         .Arg(type)
                                         .Arg(std::to_string(entry.firstLine))
                                   : Phrase("LoadReport", "%1 %2 records (lines %3-%4)")
                                         .Arg(std::to_string(entry.records))
                                         .Arg(type)
                                         .Arg(std::to_string(entry.firstLine))
                                         .Arg(std::to_string(entry.lastLine));
  // Records that carried no data bytes, such as an S1 with an empty data field or an over-long S7
  // outside an S3 file, are reported as passed over rather than as lost data.
  if (entry.bytes == 0) {
    return Phrase("LoadReport", "Passed over: %1: %2")
        .Arg(what.In(words))
        .Arg(WhyNotLoaded(entry.type).In(words))
        .In(words);
  }
  return Phrase("LoadReport", "Not loaded: %1, %2: %3")
      .Arg(what.In(words))
      .Arg(Bytes(entry.bytes, words))
      .Arg(WhyNotLoaded(entry.type).In(words))
      .In(words);
}

// Gives both addresses: the one the file names for the run (%1, used twice) and the one it is
// actually programmed at, which comes right after the carry-over.
std::string Describe(const RelocatedRun& relocated, Wording words) {
  return Phrase("LoadReport",
                "Programmed elsewhere: the run from %1 (line %2), %3, follows the bytes above "
                "0xFFFF of the record on line %4 directly, so it is programmed from %5, not "
                "from %1 as the file gives")
      .Arg(Address(relocated.fileAddress))
      .Arg(std::to_string(relocated.line))
      .Arg(Bytes(relocated.bytes, words))
      .Arg(std::to_string(relocated.carryOverLine))
      .Arg(Address(relocated.programmedAddress))
      .In(words);
}

std::string Describe(const AreaOverlap& overlap, Wording words) {
  // The range is inclusive, so first 0x8000 and last 0x80FF give 256 addresses. The singular text
  // is chosen only when exactly one address is shared.
  const std::int64_t addresses = overlap.last - overlap.first + 1;
  return (addresses == 1
              ? Phrase("LoadReport",
                       "Sent twice: %1-%2 (%3 address) are in area %4 and in area %5, with "
                       "different bytes at %6 of them, from %7; area %5 is sent after area %4, "
                       "so the device keeps area %5's bytes there")
              : Phrase("LoadReport",
                       "Sent twice: %1-%2 (%3 addresses) are in area %4 and in area %5, with "
                       "different bytes at %6 of them, from %7; area %5 is sent after area %4, "
                       "so the device keeps area %5's bytes there"))
      .Arg(Address(overlap.first))
      .Arg(Address(overlap.last))
      .Arg(std::to_string(addresses))
      .Arg(std::to_string(overlap.earlierArea))
      .Arg(std::to_string(overlap.laterArea))
      .Arg(std::to_string(overlap.differing))
      .Arg(Address(overlap.firstDiffering))
      .In(words);
}

std::string Describe(const MissingEndRecord& missing, Wording words) {
  // A positive lastDataLine names where the file stops holding data; otherwise the line number is
  // left out of the text.
  if (missing.lastDataLine > 0) {
    return Phrase("LoadReport",
                  "No end record: the file has no S7, S8 or S9 record, nor a record count of all "
                  "its data records, after its last data record (line %1), so it may have been "
                  "cut short: check that the whole file was copied")
        .Arg(std::to_string(missing.lastDataLine))
        .In(words);
  }
  return Phrase("LoadReport",
                "No end record: the file has no S7, S8 or S9 record, nor a record count of all "
                "its data records, so it may have been cut short: check that the whole file was "
                "copied")
      .In(words);
}

std::string Describe(const AreaPadding& padding, Wording words) {
  // padding.bytes is the distance from the page start, so an area at 0x8010 padded with 16 bytes
  // is sent from 0x8000.
  const std::int64_t page = padding.fileStart - padding.bytes;
  std::string fill;
  // Three cases: every fill byte came from other areas, none did, or some did, in which case that
  // count is stated and the rest are 0xFF.
  if (padding.fromOtherAreas == padding.bytes) {
    fill = Phrase("LoadReport", "the image's own bytes there").In(words);
  } else if (padding.fromOtherAreas == 0) {
    fill = Phrase("LoadReport", "0xFF, as in an erased page").In(words);
  } else {
    fill = Phrase("LoadReport",
                  "%1 of them the image's own bytes there, the rest 0xFF, as in an erased page")
               .Arg(std::to_string(padding.fromOtherAreas))
               .In(words);
  }
  return Phrase("LoadReport",
                "Padded: area %1 begins at %2, inside a 256-byte page, and the device learns "
                "only the page; so it is sent from %3, with %4 before its first byte (%5), and "
                "every byte lands at its own address")
      .Arg(std::to_string(padding.area))
      .Arg(Address(padding.fileStart))
      .Arg(Address(page))
      .Arg(Bytes(padding.bytes, words))
      .Arg(fill)
      .In(words);
}

}  // namespace

// Absent areas are skipped, but the printed number stays the array index, so the lines can read
// "Area 0" then "Area 2". The size comes from data.size(), not byteCount. Pages round up: 32000
// bytes gives 125 pages and 257 bytes gives 2.
std::vector<std::string> DescribeAreas(std::span<const MemoryArea, kAreaCount> areas,
                                       Wording words) {
  std::vector<std::string> lines;
  for (int index = 0; index < kAreaCount; ++index) {
    const MemoryArea& area = areas[index];
    if (!area.IsPresent()) continue;
    const auto bytes = static_cast<std::int64_t>(area.data.size());
    const std::int64_t pages = PageCountOf(bytes);
    lines.push_back((pages == 1 ? Phrase("LoadReport", "Area %1: start %2, %3, %4 page")
                                : Phrase("LoadReport", "Area %1: start %2, %3, %4 pages"))
                        .Arg(std::to_string(index))
                        .Arg(Address(area.startAddress))
                        .Arg(Bytes(bytes, words))
                        .Arg(std::to_string(pages))
                        .In(words));
  }
  return lines;
}

// Fixed order: the relocated run first, then each listed entry, one summary line for entries not
// listed individually, the passed-over record types, the overlaps, and last the missing end
// record.
std::vector<std::string> DescribeDropped(const DroppedDataList& dropped, Wording words) {
  std::vector<std::string> lines;
  if (dropped.relocated) lines.push_back(Describe(*dropped.relocated, words));
  for (const DroppedData& entry : dropped.listed) {
    lines.push_back(Phrase("LoadReport", "Not loaded: %1 (line %2), %3: %4")
                        .Arg(What(entry).In(words))
                        .Arg(std::to_string(entry.line))
                        .Arg(Bytes(entry.bytes, words))
                        .Arg(Why(entry.kind).In(words))
                        .In(words));
  }
  // Entries beyond those listed are folded into a single line giving how many there are and their
  // total bytes.
  if (dropped.unlistedEntries > 0) {
    lines.push_back(Phrase("LoadReport", "Not loaded: %1 more pieces, %2")
                        .Arg(std::to_string(dropped.unlistedEntries))
                        .Arg(Bytes(dropped.unlistedBytes, words))
                        .In(words));
  }
  for (const OtherRecords& entry : dropped.otherRecords) lines.push_back(Describe(entry, words));
  for (const AreaOverlap& overlap : dropped.overlaps) lines.push_back(Describe(overlap, words));
  if (dropped.missingEnd) lines.push_back(Describe(*dropped.missingEnd, words));
  return lines;
}

std::vector<std::string> DescribePadding(const DroppedDataList& dropped, Wording words) {
  std::vector<std::string> lines;
  for (const AreaPadding& padding : dropped.padding) lines.push_back(Describe(padding, words));
  return lines;
}

std::string DescribeLoad(std::span<const MemoryArea, kAreaCount> areas,
                         const DroppedDataList& dropped, Wording words) {
  std::vector<std::string> lines = DescribeAreas(areas, words);
  // With no area present, one line says whether S2 data existed but none of it could be
  // downloaded, or whether there was no S2 record at all.
  if (lines.empty()) {
    lines.push_back(
        (dropped.HasS2Data()
             ? Phrase("LoadReport",
                      "No data was loaded: none of the file's S2 data can be downloaded.")
             : Phrase("LoadReport", "No data was loaded: the file holds no S2 record to download."))
            .In(words));
  }
  for (std::string& line : DescribePadding(dropped, words)) lines.push_back(std::move(line));
  for (std::string& line : DescribeDropped(dropped, words)) lines.push_back(std::move(line));
  std::string text;
  for (const std::string& line : lines) {
    // The newline goes only between lines, so the text has no trailing newline and is empty only
    // when there are no lines.
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}
