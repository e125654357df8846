/*
 * Parses a binary COPY stream one piece at a time. Read checks the header once per object and
 * takes the row's field count; Next and its typed forms then take the row's fields in order from
 * what remains. The fields are views into the caller's piece.
 */
#include "central/CopyBinaryRow.h"

#include <algorithm>

namespace {

constexpr std::string_view kSignature{"PGCOPY\n\377\r\n\0", 11};

// Folds the bytes most significant first, so 0x01 0x02 gives 258. Callers narrow the result to a
// signed type, so a count of 0xFF 0xFF becomes -1.
std::uint64_t BigEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (const char byte : bytes) value = (value << 8) | static_cast<unsigned char>(byte);
  return value;
}

}  // namespace

bool CopyBinaryRow::Read(std::string_view piece) {
  rest_ = piece;
  fieldCount_ = 0;
  if (!headerRead_) {
    // The signature, 32 bits of flags, and a header extension of the length
    // that follows it.
    if (rest_.size() < kSignature.size() + 8 || rest_.substr(0, kSignature.size()) != kSignature) {
      return false;
    }
    // The extension's length follows the signature and 4 bytes of flags. A header that is not
    // whole in this piece leaves headerRead_ false, so it is checked again on the next Read.
    const std::uint64_t extension = BigEndian(rest_.substr(kSignature.size() + 4, 4));
    if (rest_.size() < kSignature.size() + 8 + extension) return false;
    rest_.remove_prefix(kSignature.size() + 8 + extension);
    headerRead_ = true;
  }
  if (rest_.size() < 2) return false;
  const auto count = static_cast<std::int16_t>(BigEndian(rest_.substr(0, 2)));
  rest_.remove_prefix(2);
  if (count < 0) return false;  // the end of the copy
  fieldCount_ = count;
  return true;
}

std::optional<std::string_view> CopyBinaryRow::Next() {
  if (rest_.size() < 4) return std::nullopt;
  const auto length = static_cast<std::int32_t>(BigEndian(rest_.substr(0, 4)));
  rest_.remove_prefix(4);
  if (length < 0) return std::nullopt;
  // A length beyond what the piece holds is cut to what remains, so a short piece yields a short
  // field instead of reading past its end.
  const auto size = std::min(rest_.size(), static_cast<std::size_t>(length));
  const std::string_view field = rest_.substr(0, size);
  rest_.remove_prefix(size);
  return field;
}

std::optional<std::int32_t> CopyBinaryRow::NextInt32() {
  const std::optional<std::string_view> field = Next();
  if (!field || field->size() != 4) return std::nullopt;
  return static_cast<std::int32_t>(BigEndian(*field));
}

std::optional<std::int64_t> CopyBinaryRow::NextInt64() {
  const std::optional<std::string_view> field = Next();
  if (!field || field->size() != 8) return std::nullopt;
  return static_cast<std::int64_t>(BigEndian(*field));
}

std::int64_t UnixMilliseconds(std::int64_t postgresMicroseconds) {
  constexpr std::int64_t kPostgresEpoch = 946684800000;  // 2000-01-01 in ms since 1970
  const std::int64_t milliseconds =
      postgresMicroseconds / 1000 - (postgresMicroseconds % 1000 < 0 ? 1 : 0);
  return milliseconds + kPostgresEpoch;
}
