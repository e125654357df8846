/*
 * Parses the station file's names for a board value's field and encodes a value's text into that
 * field's bytes. ParseUnitFormat accepts the fixed number names or "ascii:" and "bcd:" with a
 * length. EncodeUnit dispatches on the kind, and each encoder refuses with a message that names
 * both the value and the format. Bytes, Name and Largest describe a parsed field. CounterText
 * writes a counter in the form its encoder accepts.
 */
#include "station/UnitFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

constexpr int kMaxTextLength = 256;

// The prefix must open the text and be followed by one to three digits with a value of 1 to 256.
// "ascii:016" gives 16, while "ascii:0", "ascii:999" and "ascii:1000" give nothing. The
// three-digit limit keeps stoi from ever overflowing.
std::optional<int> LengthAfter(const std::string& text, const std::string& prefix) {
  if (text.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string digits = text.substr(prefix.size());
  if (digits.empty() || digits.size() > 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int length = std::stoi(digits);
  if (length < 1 || length > kMaxTextLength) return std::nullopt;
  return length;
}

bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Quoted(const std::string& value) { return "'" + value + "'"; }

// At least one hex digit must follow "0x".
bool IsHexText(const std::string& value) {
  return value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X') &&
         std::all_of(value.begin() + 2, value.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

UnitEncoding Refuse(std::string error) { return {{}, std::move(error)}; }

UnitEncoding EncodeNumber(const UnitFormat& format, const std::string& value) {
  const bool hex = IsHexText(value);
  if (!hex && !AllDigits(value)) {
    return Refuse("the value " + Quoted(value) + " is no number for " + format.Name() +
                  " (decimal digits, or 0x and hexadecimal digits)");
  }
  const char* first = value.data() + (hex ? 2 : 0);
  const char* last = value.data() + value.size();
  std::uint64_t number = 0;
  // from_chars reports a value past 64 bits as an error, which is refused below as too large.
  const auto parsed = std::from_chars(first, last, number, hex ? 16 : 10);
  const int bits = format.width * 8;
  // A shift by 64 would be undefined, so u64 relies on from_chars alone. For u16, 70000 >> 16 is 1
  // and is refused, while 65535 fits.
  if (parsed.ec != std::errc{} || (bits < 64 && number >> bits != 0)) {
    return Refuse("the value " + Quoted(value) + " is too large for " + format.Name() +
                  " (at most " + format.Largest() + ")");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(format.width));
  for (int index = 0; index < format.width; ++index) {
    // Byte index 0 is the least significant. 0x01020304 in u32be gives 01 02 03 04, and in u32le
    // gives 04 03 02 01.
    const auto byte = static_cast<std::uint8_t>(number >> (8 * index));
    bytes[static_cast<std::size_t>(format.bigEndian ? format.width - 1 - index : index)] = byte;
  }
  return {std::move(bytes), {}};
}

UnitEncoding EncodeAscii(const UnitFormat& format, const std::string& value) {
  if (value.empty())
    return Refuse("the value is empty; " + format.Name() + " needs 1 character or more");
  if (value.size() > static_cast<std::size_t>(format.length)) {
    return Refuse("the value " + Quoted(value) + " has " + std::to_string(value.size()) +
                  " characters, longer than " + format.Name() + " holds");
  }
  for (const char c : value) {
    // Where char is signed, bytes above 0x7F are negative and fail the first test. Either way,
    // only space through tilde pass.
    if (c < 0x20 || c > 0x7E) {
      return Refuse("the value " + Quoted(value) +
                    " holds a character that is not printable ASCII");
    }
  }
  // Padding with zero bytes: "AB" in ascii:4 gives 41 42 00 00.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(format.length), 0x00);
  std::copy(value.begin(), value.end(), bytes.begin());
  return {std::move(bytes), {}};
}

UnitEncoding EncodeBcd(const UnitFormat& format, const std::string& value) {
  if (!AllDigits(value)) {
    return Refuse("the value " + Quoted(value) + " is not made of decimal digits alone, as " +
                  format.Name() + " needs");
  }
  if (value.size() != static_cast<std::size_t>(format.length)) {
    return Refuse("the value " + Quoted(value) + " has " + std::to_string(value.size()) +
                  " digits; " + format.Name() + " needs exactly " + std::to_string(format.length));
  }
  // An odd length gets a leading zero digit. "12345" in bcd:5 becomes "012345", which gives 01 23
  // 45: three bytes, as Bytes() gives (5 + 1) / 2.
  const std::string digits = (format.length % 2 != 0 ? "0" : "") + value;
  std::vector<std::uint8_t> bytes;
  for (std::size_t index = 0; index < digits.size(); index += 2) {
    bytes.push_back(
        static_cast<std::uint8_t>((digits[index] - '0') << 4 | (digits[index + 1] - '0')));
  }
  return {std::move(bytes), {}};
}

}  // namespace

std::size_t UnitFormat::Bytes() const {
  switch (kind) {
    case Kind::Number:
      return static_cast<std::size_t>(width);
    case Kind::Ascii:
      return static_cast<std::size_t>(length);
    case Kind::Bcd:
      break;
  }
  // Two digits per byte, rounded up: bcd:15 takes 8 bytes.
  return static_cast<std::size_t>((length + 1) / 2);
}

std::string UnitFormat::Name() const {
  switch (kind) {
    case Kind::Number:
      return "u" + std::to_string(width * 8) + (bigEndian ? "be" : "le");
    case Kind::Ascii:
      return "ascii:" + std::to_string(length);
    case Kind::Bcd:
      break;
  }
  return "bcd:" + std::to_string(length);
}

std::string UnitFormat::Largest() const {
  if (kind == Kind::Number) {
    const std::uint64_t largest =
        width >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (width * 8)) - 1;
    return std::to_string(largest);
  }
  // Any kind other than Number gets length nines: bcd:4 gives "9999".
  return std::string(static_cast<std::size_t>(length), '9');
}

std::optional<UnitFormat> ParseUnitFormat(const std::string& text) {
  static const struct {
    const char* name;
    int width;
    bool bigEndian;
  } kNumbers[] = {{"u16le", 2, false}, {"u16be", 2, true},  {"u32le", 4, false},
                  {"u32be", 4, true},  {"u64le", 8, false}, {"u64be", 8, true}};
  for (const auto& number : kNumbers) {
    if (text == number.name)
      return UnitFormat{UnitFormat::Kind::Number, number.width, number.bigEndian, 0};
  }
  // The fixed number names are tried first, then the two prefixes. Any other text, such as "u24le"
  // or "ascii:", gives nothing.
  if (const std::optional<int> length = LengthAfter(text, "ascii:")) {
    return UnitFormat{UnitFormat::Kind::Ascii, 0, false, *length};
  }
  if (const std::optional<int> length = LengthAfter(text, "bcd:")) {
    return UnitFormat{UnitFormat::Kind::Bcd, 0, false, *length};
  }
  return std::nullopt;
}

UnitEncoding EncodeUnit(const UnitFormat& format, const std::string& value) {
  switch (format.kind) {
    case UnitFormat::Kind::Number:
      return EncodeNumber(format, value);
    case UnitFormat::Kind::Ascii:
      return EncodeAscii(format, value);
    case UnitFormat::Kind::Bcd:
      break;
  }
  return EncodeBcd(format, value);
}

std::string CounterText(const UnitFormat& format, std::uint64_t value) {
  std::string text = std::to_string(value);
  // Only text and packed digits are padded. 42 in bcd:5 gives "00042". A counter with more digits
  // than the length is left long, and its encoder refuses it.
  if (format.kind != UnitFormat::Kind::Number &&
      text.size() < static_cast<std::size_t>(format.length)) {
    text.insert(0, static_cast<std::size_t>(format.length) - text.size(), '0');
  }
  return text;
}
