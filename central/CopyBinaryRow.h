#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The rows of `COPY … TO STDOUT (FORMAT binary)`, as the server sends them:
// a signature and a header before the first row, then per row a field count
// and each field as its length (-1 for NULL) and its bytes in the type's
// binary form, and a count of -1 at the end. A row's fields are read in
// place, in order: no copy, no escapes.
class CopyBinaryRow {
 public:
  // Takes the next piece of the copy (one row, the header with or without
  // the first row, or the end); false when it is no row, or not whole.
  bool Read(std::string_view piece);

  int FieldCount() const { return fieldCount_; }
  // The next field's bytes; nullopt for NULL, or past the row's end.
  std::optional<std::string_view> Next();
  // The next field as the server's types send it; nullopt for NULL.
  std::optional<std::int32_t> NextInt32();
  std::optional<std::int64_t> NextInt64();

 private:
  std::string_view rest_;
  int fieldCount_ = 0;
  bool headerRead_ = false;
};

// A timestamptz as the server sends it (microseconds since 2000-01-01 UTC)
// in milliseconds since 1970, rounded down.
std::int64_t UnixMilliseconds(std::int64_t postgresMicroseconds);
