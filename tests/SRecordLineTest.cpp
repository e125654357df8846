/*
 * Checks how one S-record text line is classed, decoded and checked. IsDataRecord looks only at
 * the second character. ReadDataRecord cuts a line into count, three-byte address and data bytes
 * by fixed columns and never refuses malformed text. FindLineFault does the checking: it returns
 * nothing for a sound line, or a fault whose English() text names what is wrong.
 */
#include <gtest/gtest.h>

#include "image/SRecordLine.h"
#include "tests/support/MotText.h"

namespace {

TEST(SRecordLine, DecodesTheWorkedExample) {
  // Count 0x24 = 36 bytes: three of address, 32 of data and one checksum. So length is 36 - 4 =
  // 32, and lastAddress is 0x8000 + 32 - 1 = 0x801F.
  std::string line = "S224008000";
  for (int byte = 1; byte <= 0x20; ++byte) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", byte);
    line += hex;
  }
  line += "00";  // checksum digits at positions 75-76 are not read

  ASSERT_TRUE(IsDataRecord(line));
  const DataRecord record = ReadDataRecord(line);
  EXPECT_EQ(record.address, 0x8000);
  EXPECT_EQ(record.length, 32);
  EXPECT_EQ(record.lastAddress, 0x801F);
  ASSERT_EQ(record.bytes.size(), 32u);
  for (int j = 0; j < 32; ++j) EXPECT_EQ(record.bytes[j], j + 1);
}

TEST(SRecordLine, OnlyTheSecondCharacterMakesADataRecord) {
  // Any first character passes while the second is '2'. " S2" fails because its second character
  // is 'S'.
  for (const char* line : {"S2", "X2", "22", "s2xyz"}) EXPECT_TRUE(IsDataRecord(line)) << line;
  for (const char* line : {"", "S", "S0", "S1", "S3", "S5", "S7", "S8", "S9", " S2", "hello"}) {
    EXPECT_FALSE(IsDataRecord(line)) << line;
  }
}

TEST(SRecordLine, TrailingSpacesAndTabsAreCutOff) {
  EXPECT_EQ(WithoutTrailingBlanks("S8 \t "), "S8");
  EXPECT_EQ(WithoutTrailingBlanks(" \t"), "");
  // Only spaces and tabs are cut, so a vertical tab stays.
  EXPECT_EQ(WithoutTrailingBlanks("S8\v"), "S8\v");
}

TEST(SRecordLine, HexValueReadsDigitsUpToTheFirstOther) {
  const struct {
    const char* text;
    std::uint32_t value;
  } cases[] = {{"", 0},      {"G1", 0}, {"00", 0},      {"ff", 0xFF},
               {"aB", 0xAB}, {"4G", 4}, {"12 3", 0x12}, {"FFFFFF", 0xFFFFFF},
               {"-1", 0}};
  // Reading stops at the first character that is not a hex digit, so "4G" gives 4 and the minus
  // sign of "-1" ends it at once with 0.
  for (const auto& c : cases) EXPECT_EQ(HexValue(c.text), c.value) << c.text;
}

// Fields reach only as far as the line: a field that starts behind its end is
// empty, and a two-digit field with one character left has that digit's value.
TEST(SRecordLine, FieldsAreCutAtTheEndOfTheLine) {
  // Data start after the address: "AB" gives 0xAB, the lone "C" gives 0x0C, and the two fields
  // past the end give 0.
  const DataRecord shortData = ReadDataRecord("S208001000ABC");  // C = 8: 4 data bytes
  EXPECT_EQ(shortData.address, 0x1000);
  EXPECT_EQ(shortData.length, 4);
  EXPECT_EQ(shortData.bytes, (std::vector<std::uint8_t>{0xAB, 0x0C, 0x00, 0x00}));

  // Count 5 gives length 1. The six-digit address field holds only "12", and the one data byte
  // lies past the end.
  const DataRecord shortAddress = ReadDataRecord("S20512");  // address field "12"
  EXPECT_EQ(shortAddress.address, 0x12);
  EXPECT_EQ(shortAddress.length, 1);
  EXPECT_EQ(shortAddress.bytes, std::vector<std::uint8_t>{0x00});

  const DataRecord oneCountDigit = ReadDataRecord("S27");
  EXPECT_EQ(oneCountDigit.length, 7 - 4);

  const DataRecord lowerCase = ReadDataRecord("S20600fff0dead");
  EXPECT_EQ(lowerCase.address, 0xFFF0);
  EXPECT_EQ(lowerCase.bytes, (std::vector<std::uint8_t>{0xDE, 0xAD}));
}

TEST(SRecordLine, LastAddressMayPassTheSixteenBitRange) {
  // 0xFFF0 + 32 - 1 = 0x1000F, so lastAddress is not wrapped to 16 bits, nor is 0xFFFFF0 + 31
  // wrapped to 24 bits.
  const DataRecord record = ReadDataRecord(mot::S2(0xFFF0, mot::BytesAt(0xFFF0, 32)));
  EXPECT_EQ(record.lastAddress, 0x1000F);
  const DataRecord top = ReadDataRecord(mot::S2(0xFFFFF0, mot::BytesAt(0, 32)));
  EXPECT_EQ(top.lastAddress, 0x100000F);
}

TEST(SRecordLine, RecordsWithoutDataHaveNoBytes) {
  // "S2" has no count digits and reads as count 0, giving length -4. Count 04 gives 0 and count 03
  // gives -1, hence at most zero rather than equal to it.
  for (const char* line : {"S2", "S204001000EB", "S203001000"}) {
    const DataRecord record = ReadDataRecord(line);
    EXPECT_LE(record.length, 0) << line;
    EXPECT_TRUE(record.bytes.empty()) << line;
  }
}

TEST(SRecordLine, LineCheckAcceptsWellFormedLines) {
  EXPECT_EQ(FindLineFault(mot::S2(0x8000, mot::BytesAt(0x8000, 32))), std::nullopt);
  EXPECT_EQ(FindLineFault("S00F000068656C6C6F202020202000003C"), std::nullopt);
  EXPECT_EQ(FindLineFault("S804000000FB"), std::nullopt);
  // Lower-case digits and spaces and tabs behind the checksum do not matter.
  EXPECT_EQ(FindLineFault("s20800100001020304dd"), std::nullopt);
  EXPECT_EQ(FindLineFault(mot::S2(0x10, {1, 2}) + " \t "), std::nullopt);
  // Records that announce no data byte pass when their length and checksum agree.
  EXPECT_EQ(FindLineFault("S204001000EB"), std::nullopt);
  // A line needs 4 + 2 × count characters, so count 03 needs 10. The checksum is the ones'
  // complement of the byte sum: 03 + 00 + 10 = 0x13 gives 0xEC.
  EXPECT_EQ(FindLineFault("S2030010EC"), std::nullopt);
  EXPECT_EQ(FindLineFault("S201FE"), std::nullopt);
}

TEST(SRecordLine, LineCheckNamesWhatIsWrong) {
  const std::string good = mot::S2(0x8000, {0x11, 0x22, 0x33});  // S2070080001122334F...
  std::string badChecksum = good;
  badChecksum[badChecksum.size() - 1] ^= 1;
  std::string nonHex = good;
  nonHex[12] = 'G';
  // A damaged count makes a data line announce no data; the length gives it away.
  const std::string record = mot::S2(0x8000, mot::BytesAt(0x8000, 32));  // count 24
  // Puts new count digits into the 76-character record. The parentheses make the first + join a
  // pointer and a string, since "S2" + count would try to add two pointers.
  const auto withCount = [&](const char* count) { return "S2" + (count + record.substr(4)); };

  // Count 0x23 = 35 needs 4 + 70 = 74 characters and 0x25 = 37 needs 78, one on each side of the
  // line's 76; count 04 needs 12.
  const struct {
    std::string line;
    const char* reason;
  } cases[] = {
      {badChecksum, "checksum mismatch"},
      {good.substr(0, good.size() - 1), "line shorter than its count announces"},
      {good.substr(0, 10), "line shorter than its count announces (count 07 needs 18"},
      {nonHex, "non-hexadecimal 'G' at column 13"},
      {"S2G7", "non-hexadecimal 'G' at column 3"},
      {"S2", "line too short"},
      {std::string("S2070080\x01") + "112233444F", "non-hexadecimal byte 0x01 at column 9"},
      {withCount("04"),
       "line longer than its count announces (count 04 needs 12 characters, the line has 76)"},
      {withCount("G4"), "non-hexadecimal 'G' at column 3"},
      {withCount(" 4"), "non-hexadecimal ' ' at column 3"},
      {withCount("23"), "line longer than its count announces (count 23 needs 74"},
      {withCount("25"), "line shorter than its count announces (count 25 needs 78"},
      {good + "  ; comment", "line longer than its count announces"},
      {good + "\v", "line longer than its count announces"},
      {"S204001000EC", "checksum mismatch (line has EC, its bytes give EB)"},
      {"S200", "count 00 leaves no room for a checksum"},
  };
  for (const auto& c : cases) {
    const auto fault = FindLineFault(c.line);
    ASSERT_TRUE(fault.has_value()) << c.line;
    // Reasons are matched as substrings of English(), so a case may give only the start of a
    // longer message.
    EXPECT_NE(fault->English().find(c.reason), std::string::npos)
        << c.line << " -> " << fault->English();
  }
}

}  // namespace
