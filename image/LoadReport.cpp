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
  }
  return {};
}

std::string What(const DroppedData& entry) {
  switch (entry.kind) {
    case DroppedData::Kind::LaterRun:
    case DroppedData::Kind::RunAtAddressZero:
      return "run from " + Address(entry.address);
    case DroppedData::Kind::ExtraHighPageRecord:
      return "record at " + Address(entry.address);
  }
  return {};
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
  for (const DroppedData& entry : dropped.listed) {
    lines.push_back("Not loaded: " + What(entry) + " (line " + std::to_string(entry.line) + "), " +
                    Bytes(entry.bytes) + ": " + Why(entry.kind));
  }
  if (dropped.unlistedEntries > 0) {
    lines.push_back("Not loaded: " + std::to_string(dropped.unlistedEntries) + " more pieces, " +
                    Bytes(dropped.unlistedBytes));
  }
  return lines;
}

std::string DescribeLoad(std::span<const MemoryArea, kAreaCount> areas,
                         const DroppedDataList& dropped) {
  std::vector<std::string> lines = DescribeAreas(areas);
  if (lines.empty())
    lines.push_back("No data was loaded: the file holds no S2 record to download.");
  for (std::string& line : DescribeDropped(dropped)) lines.push_back(std::move(line));
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}
