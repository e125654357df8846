#include "image/LoadReport.h"

#include <cstdio>

namespace {

std::string Address(std::int64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(address));
  return text;
}

std::string Bytes(std::int64_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string Why(DroppedData::Kind kind) {
  switch (kind) {
    case DroppedData::Kind::LaterRun:
      return "only the first two runs of consecutive records are loaded";
    case DroppedData::Kind::ExtraHighPageRecord:
      return "only the first nine records of 0xFD00-0xFFFF are loaded";
    case DroppedData::Kind::RunAtAddressZero:
      return "an area that starts at address 0 is not downloaded";
    case DroppedData::Kind::OverwrittenHighPage:
      return "a later record of 0xFD00-0xFFFF writes the same addresses";
    case DroppedData::Kind::ReplacedCarryOver:
      return "a later record of 0xFD00-0xFFFF that reaches past 0xFFFF takes their place at the "
             "start of area 2";
    case DroppedData::Kind::DataOnHeaderLine:
      return "the first line of a file is its header and is never loaded";
    case DroppedData::Kind::AreaInPageZero:
      return "an area in the first 256-byte page is not downloaded: the device would be told "
             "its page starts at address 0, which marks an absent area";
  }
  return {};
}

std::string What(const DroppedData& entry) {
  switch (entry.kind) {
    case DroppedData::Kind::LaterRun:
    case DroppedData::Kind::RunAtAddressZero:
      return "run from " + Address(entry.address);
    case DroppedData::Kind::ExtraHighPageRecord:
    case DroppedData::Kind::DataOnHeaderLine:
      return "record at " + Address(entry.address);
    case DroppedData::Kind::AreaInPageZero:
      return "run from " + Address(entry.address);
    case DroppedData::Kind::OverwrittenHighPage:
      return "bytes of the record at " + Address(entry.address);
    case DroppedData::Kind::ReplacedCarryOver:
      return "bytes above 0xFFFF of the record at " + Address(entry.address);
  }
  return {};
}

std::string WhyNotLoaded(char type) {
  switch (type) {
    case '0':
      return "S0 records hold a header, not firmware";
    case '1':
    case '3':
      return "only S2 records (24-bit addresses) are downloaded; convert the file with: "
             "srec_cat IN.mot -o OUT.mot -address-length=3";
    case '5':
    case '6':
      return std::string("S") + type + " records hold a record count, not firmware";
    case '7':
      return "S7 records hold a start address, not firmware; S7 ends files of S3 records, so in "
             "a file without them it may be a damaged S2 record";
    default:
      return std::string("S") + type + " records hold a start address, not firmware";
  }
}

std::string Describe(const OtherRecords& entry) {
  const std::string type = std::string("S") + entry.type;
  std::string what = entry.records == 1
                         ? type + " record (line " + std::to_string(entry.firstLine) + ")"
                         : std::to_string(entry.records) + " " + type + " records (lines " +
                               std::to_string(entry.firstLine) + "-" +
                               std::to_string(entry.lastLine) + ")";
  if (entry.bytes == 0) return "Passed over: " + what + ": " + WhyNotLoaded(entry.type);
  return "Not loaded: " + what + ", " + Bytes(entry.bytes) + ": " + WhyNotLoaded(entry.type);
}

std::string Describe(const RelocatedRun& relocated) {
  return "Programmed elsewhere: the run from " + Address(relocated.fileAddress) + " (line " +
         std::to_string(relocated.line) + "), " + Bytes(relocated.bytes) +
         ", follows the bytes above 0xFFFF of the record on line " +
         std::to_string(relocated.carryOverLine) + " directly, so it is programmed from " +
         Address(relocated.programmedAddress) + ", not from " + Address(relocated.fileAddress) +
         " as the file gives";
}

std::string Describe(const AreaOverlap& overlap) {
  const std::string earlier = "area " + std::to_string(overlap.earlierArea);
  const std::string later = "area " + std::to_string(overlap.laterArea);
  const std::int64_t addresses = overlap.last - overlap.first + 1;
  return "Sent twice: " + Address(overlap.first) + "-" + Address(overlap.last) + " (" +
         std::to_string(addresses) + (addresses == 1 ? " address" : " addresses") + ") are in " +
         earlier + " and in " + later + ", with different bytes at " +
         std::to_string(overlap.differing) + " of them, from " + Address(overlap.firstDiffering) +
         "; " + later + " is sent after " + earlier + ", so the device keeps " + later +
         "'s bytes there";
}

std::string Describe(const MissingEndRecord& missing) {
  const std::string where =
      missing.lastDataLine > 0
          ? " after its last data record (line " + std::to_string(missing.lastDataLine) + "),"
          : "";
  return "No end record: the file has no S7, S8 or S9 record, nor a record count of all its "
         "data records," +
         where + " so it may have been cut short: check that the whole file was copied";
}

std::string Describe(const AreaPadding& padding) {
  const std::int64_t page = padding.fileStart - padding.bytes;
  std::string fill;
  if (padding.fromOtherAreas == padding.bytes) {
    fill = "the image's own bytes there";
  } else if (padding.fromOtherAreas == 0) {
    fill = "0xFF, as in an erased page";
  } else {
    fill = std::to_string(padding.fromOtherAreas) + " of them the image's own bytes there, the " +
           "rest 0xFF, as in an erased page";
  }
  return "Padded: area " + std::to_string(padding.area) + " begins at " +
         Address(padding.fileStart) + ", inside a 256-byte page, and the device learns only " +
         "the page; so it is sent from " + Address(page) + ", with " + Bytes(padding.bytes) +
         " before its first byte (" + fill + "), and every byte lands at its own address";
}

}  // namespace

std::vector<std::string> DescribeAreas(std::span<const MemoryArea, kAreaCount> areas) {
  std::vector<std::string> lines;
  for (int index = 0; index < kAreaCount; ++index) {
    const MemoryArea& area = areas[index];
    if (!area.IsPresent()) continue;
    const auto bytes = static_cast<std::int64_t>(area.data.size());
    const std::int64_t pages = PageCountOf(bytes);
    lines.push_back("Area " + std::to_string(index) + ": start " + Address(area.startAddress) +
                    ", " + Bytes(bytes) + ", " + std::to_string(pages) +
                    (pages == 1 ? " page" : " pages"));
  }
  return lines;
}

std::vector<std::string> DescribeDropped(const DroppedDataList& dropped) {
  std::vector<std::string> lines;
  if (dropped.relocated) lines.push_back(Describe(*dropped.relocated));
  for (const DroppedData& entry : dropped.listed) {
    lines.push_back("Not loaded: " + What(entry) + " (line " + std::to_string(entry.line) + "), " +
                    Bytes(entry.bytes) + ": " + Why(entry.kind));
  }
  if (dropped.unlistedEntries > 0) {
    lines.push_back("Not loaded: " + std::to_string(dropped.unlistedEntries) + " more pieces, " +
                    Bytes(dropped.unlistedBytes));
  }
  for (const OtherRecords& entry : dropped.otherRecords) lines.push_back(Describe(entry));
  for (const AreaOverlap& overlap : dropped.overlaps) lines.push_back(Describe(overlap));
  if (dropped.missingEnd) lines.push_back(Describe(*dropped.missingEnd));
  return lines;
}

std::vector<std::string> DescribePadding(const DroppedDataList& dropped) {
  std::vector<std::string> lines;
  for (const AreaPadding& padding : dropped.padding) lines.push_back(Describe(padding));
  return lines;
}

std::string DescribeLoad(std::span<const MemoryArea, kAreaCount> areas,
                         const DroppedDataList& dropped) {
  std::vector<std::string> lines = DescribeAreas(areas);
  if (lines.empty()) {
    lines.push_back(dropped.HasS2Data()
                        ? "No data was loaded: none of the file's S2 data can be downloaded."
                        : "No data was loaded: the file holds no S2 record to download.");
  }
  for (std::string& line : DescribePadding(dropped)) lines.push_back(std::move(line));
  for (std::string& line : DescribeDropped(dropped)) lines.push_back(std::move(line));
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}
