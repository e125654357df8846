/*
 * Builds the public writes on the backend's Write and adds each returned count to bytesSent_.
 */
#include "serial/SerialLink.h"

std::size_t SerialLink::WriteText(std::string_view text) {
  std::size_t written = 0;
  // An empty text makes no write and returns 0, because an empty piece is skipped.
  do {
    const std::string_view piece = text.substr(0, kMaxWrite);
    text.remove_prefix(piece.size());
    if (!piece.empty()) {
      written +=
          Counted(Write({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()}));
    }
  } while (!text.empty());
  return written;
}

std::size_t SerialLink::WriteBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxWrite) return 0;
  return Counted(Write(bytes));
}

std::size_t SerialLink::Counted(std::size_t written) {
  bytesSent_ += static_cast<std::int64_t>(written);
  return written;
}
