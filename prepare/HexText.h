/*
 * Formats bytes as two-digit uppercase hex separated by single spaces; an empty span gives an
 * empty string.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

// "42 01 08 00"
inline std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string text;
  char byte[4];
  for (const std::uint8_t value : bytes) {
    std::snprintf(byte, sizeof byte, "%02X", value);
    if (!text.empty()) text += ' ';
    text += byte;
  }
  return text;
}
