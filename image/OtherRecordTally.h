#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/DroppedData.h"

// Counts the well-formed records of types other than S2 that hold something
// the image leaves out (see OtherRecords): S1 and S3 records (with or without
// data), an S0, S5 to S9 record longer than its type needs, an S7 record
// outside a file of S3 records. Records of their normal lengths (a
// header-less S0, S5, S6, S8, S9) pass silently.
class OtherRecordTally {
 public:
  // A record of type '0' to '9' other than '2' and '4', with count C.
  void Add(char type, std::int64_t count, std::int64_t line);

  // What to report, one entry per type, in type order. An S7 record passes
  // silently only in a file of S3 data records and no S2 record: anywhere
  // else it may be a damaged S2 record.
  std::vector<OtherRecords> Entries(bool s2RecordsInFile) const;

 private:
  std::array<OtherRecords, 10> withData_{};
  OtherRecords s7WithoutData_{};
};
