#include "image/OtherRecordTally.h"

#include <algorithm>

namespace {

// Bytes of the field after the count: an address, or for S5 and S6 a record
// count. S4 is not a record type.
constexpr std::array<std::int64_t, 10> kAddressBytes = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

void Count(OtherRecords& entry, char type, std::int64_t bytes, std::int64_t line) {
  if (entry.records == 0) {
    entry.type = type;
    entry.firstLine = line;
  }
  ++entry.records;
  entry.bytes += bytes;
  entry.lastLine = line;
}

void Merge(OtherRecords& into, const OtherRecords& from) {
  if (from.records == 0) return;
  if (into.records == 0) {
    into = from;
    return;
  }
  into.records += from.records;
  into.bytes += from.bytes;
  if (from.firstLine < into.firstLine) into.firstLine = from.firstLine;
  if (from.lastLine > into.lastLine) into.lastLine = from.lastLine;
}

}  // namespace

void OtherRecordTally::Add(char type, std::int64_t count, std::int64_t line) {
  const int index = type - '0';
  const std::int64_t dataBytes = count - kAddressBytes[index] - 1;
  // An S1 or S3 record is listed even without data: it may be a damaged S2
  // record whose bytes would otherwise vanish in silence.
  if (dataBytes > 0 || type == '1' || type == '3') {
    Count(withData_[index], type, std::max<std::int64_t>(dataBytes, 0), line);
  } else if (type == '7') {
    Count(s7WithoutData_, type, 0, line);
  }
}

std::vector<OtherRecords> OtherRecordTally::Entries(bool s2RecordsInFile) const {
  const bool s3File = withData_[3].bytes > 0 && !s2RecordsInFile;
  std::vector<OtherRecords> entries;
  for (int index = 0; index < 10; ++index) {
    OtherRecords entry = withData_[index];
    if (index == 7 && !s3File) Merge(entry, s7WithoutData_);
    if (entry.records > 0) entries.push_back(entry);
  }
  return entries;
}
