/*
 * Reads a station file, an INI-like text of [station], [slot] and [unit] sections, into a
 * StationSetup. Parser walks it line by line, tracking the current section and the line of every
 * key so duplicates and later checks can name lines, and hands each key to StationKey, SlotKey or
 * UnitKey. After the last line, Parse checks that every slot has a port, that no two slots share a
 * device and that [unit] is consistent. The first failure stops parsing, and Fail turns it into
 * one operator message naming the file and line.
 */
#include "station/StationFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "image/Wording.h"
#include "serial/PortTable.h"

namespace {

std::string Trim(const std::string& text) {
  // Only spaces, tabs and carriage returns are trimmed, so CRLF files read the same; an all-blank
  // line becomes empty.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<bool> ParseYesNo(const std::string& value) {
  const std::string word = Lower(value);
  // Case is ignored: "Yes", "ON" and "1" all give true.
  if (word == "yes" || word == "true" || word == "on" || word == "1") return true;
  if (word == "no" || word == "false" || word == "off" || word == "0") return false;
  return std::nullopt;
}

constexpr int kMostColumns = 16;

std::optional<int> ParseColumns(const std::string& value) {
  // At most two digits, so stoi cannot overflow; "07" gives 7, while "0" and "17" fall outside 1
  // to 16 and are refused.
  if (value.empty() || value.size() > 2 ||
      !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  const int columns = std::stoi(value);
  if (columns < 1 || columns > kMostColumns) return std::nullopt;
  return columns;
}

class Parser {
 public:
  Parser(std::string origin) : origin_(std::move(origin)) {
    folder_ = std::filesystem::path(origin_).parent_path();
  }

  StationFileRead Parse(const std::string& text) {
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) {
      ++line_;
      // Each line is trimmed before parsing, and line_ counts from 1 so errors name the line just
      // read.
      if (!ParseLine(Trim(raw))) return {std::nullopt, error_};
    }
    for (std::size_t slot = 0; slot < setup_.slotSetups.size(); ++slot) {
      if (setup_.slotSetups[slot].port.empty()) {
        // The port key is missing, so the error points at the slot's [slot] header line instead.
        line_ = slotLines_[slot];
        Fail(Phrase("StationFile", "the slot has no port (port = /dev/...)"));
        return {std::nullopt, error_};
      }
    }
    // Ports are checked for presence first, so the device comparison only ever sees set ports.
    if (!CheckSlotsOnDistinctDevices()) return {std::nullopt, error_};
    if (setup_.unit && !CheckUnit()) return {std::nullopt, error_};
    return {setup_, {}};
  }

 private:
  bool ParseLine(const std::string& line) {
    // Blank lines and lines starting with # or ; are skipped.
    if (line.empty() || line[0] == '#' || line[0] == ';') return true;
    if (line.front() == '[') {
      if (line.back() != ']')
        return Fail(Phrase("StationFile", "a section name must end with ']'"));
      section_ = Lower(Trim(line.substr(1, line.size() - 2)));
      if (section_ == "slot") {
        // Each [slot] adds a slot named by its position ("slot 3" for the third) until a name key
        // replaces it, and resets the duplicate map so keys may repeat across slots; its port line
        // stays 0 until a port is given.
        setup_.slotSetups.push_back({"slot " + std::to_string(setup_.slotSetups.size() + 1), {}});
        slotLines_.push_back(line_);
        portLines_.push_back(0);
        slotKeys_.clear();
      } else if (section_ == "unit") {
        // unitLine_ still holds the first [unit] header, so the error can name it.
        if (setup_.unit)
          return Fail(Phrase("StationFile", "a second [unit] section (the first is on line %1)")
                          .Arg(std::to_string(unitLine_)));
        setup_.unit.emplace();
        unitLine_ = line_;
      } else if (section_ != "station") {
        return Fail(Phrase("StationFile", "unknown section [%1]; use [station], [slot] or [unit]")
                        .Arg(section_));
      }
      return true;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) return Fail(Phrase("StationFile", "expected 'key = value'"));
    // Keys are lowercased, so "Port" and "port" are one key and count as duplicates; values keep
    // their case.
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string value = Trim(line.substr(equals + 1));
    if (section_.empty()) {
      return Fail(Phrase("StationFile", "'%1' comes before any [station] or [slot]").Arg(key));
    }
    // A second value would silently win over the first.
    std::map<std::string, int>& seen = section_ == "slot"   ? slotKeys_
                                       : section_ == "unit" ? unitKeys_
                                                            : stationKeys_;
    if (const auto first = seen.find(key); first != seen.end()) {
      return Fail(Phrase("StationFile", "'%1' is given twice in [%2] (first on line %3)")
                      .Arg(key)
                      .Arg(section_)
                      .Arg(std::to_string(first->second)));
    }
    seen[key] = line_;
    // Only [unit] values lose a trailing comment; a [station] or [slot] value keeps any ; or # as
    // text.
    if (section_ == "unit") return UnitKey(key, WithoutComment(value));
    return section_ == "slot" ? SlotKey(key, value) : StationKey(key, value);
  }

  // Two slots on one device would both fail every round, the port being held.
  bool CheckSlotsOnDistinctDevices() {
    const std::vector<SlotSetup>& slots = setup_.slotSetups;
    for (std::size_t later = 1; later < slots.size(); ++later) {
      for (std::size_t earlier = 0; earlier < later; ++earlier) {
        // Each later slot is compared with every earlier one; the error sits on the later slot's
        // port line and names the earlier slot's header line.
        if (!SamePortDevice(slots[earlier].port, slots[later].port)) continue;
        line_ = portLines_[later];
        return Fail(Phrase("StationFile",
                           "the slot's port %1 is the device of the slot on line %2; each slot "
                           "needs its own programmer")
                        .Arg(slots[later].port)
                        .Arg(std::to_string(slotLines_[earlier])));
      }
    }
    return true;
  }

  bool StationKey(const std::string& key, const std::string& value) {
    if ((key == "station" || key == "database") && value.empty()) {
      return Fail(
          Phrase("StationFile", "%1 needs a value; leave the line out for the default").Arg(key));
    }
    if ((key == "firmware" || key == "log") && value.empty()) {
      return Fail(key == "log" ? Phrase("StationFile",
                                        "log needs a path; leave the line out for the default log")
                               : Phrase("StationFile", "firmware needs a path"));
    }
    if (key == "firmware") {
      // Relative paths are taken from the station file's folder, not the working directory.
      setup_.firmware = Path(value);
    } else if (key == "sha256") {
      if (!IsSha256Text(value))
        return Fail(Phrase("StationFile", "sha256 must be 64 hexadecimal digits"));
      // Stored lowercased whatever case the file used.
      setup_.expectedSha256 = Lower(value);
    } else if (key == "log") {
      setup_.log = Path(value);
    } else if (key == "strict") {
      const std::optional<bool> strict = ParseYesNo(value);
      if (!strict) return Fail(YesOrNo(key, value));
      setup_.strict = *strict;
    } else if (key == "fullscreen") {
      const std::optional<bool> fullscreen = ParseYesNo(value);
      if (!fullscreen) return Fail(YesOrNo(key, value));
      setup_.fullscreen = *fullscreen;
    } else if (key == "columns") {
      const std::optional<int> columns = ParseColumns(value);
      if (!columns) {
        return Fail(Phrase("StationFile", "columns must be a whole number from 1 to %1, not '%2'")
                        .Arg(std::to_string(kMostColumns))
                        .Arg(value));
      }
      setup_.columns = *columns;
    } else if (key == "station") {
      setup_.station = value;
    } else if (key == "database") {
      setup_.database = value;
    } else if (key == "boards") {
      // ParseBoardsMode gives true for per-slot, false for per-round and nothing for any other
      // word.
      const std::optional<bool> perSlot = ParseBoardsMode(value);
      if (!perSlot) {
        return Fail(
            Phrase("StationFile", "boards must be per-round or per-slot, not '%1'").Arg(value));
      }
      setup_.boardsPerSlot = *perSlot;
    } else if (key == "autostart") {
      const std::optional<bool> autostart = ParseYesNo(value);
      if (!autostart) return Fail(YesOrNo(key, value));
      setup_.autostart = *autostart;
    } else if (key == "reject_code") {
      if (value.empty()) {
        return Fail(Phrase("StationFile", "reject_code is empty; leave the line out for REJECT"));
      }
      setup_.rejectCode = value;
    } else {
      return Fail(Phrase("StationFile",
                         "unknown key '%1' in [station]; use firmware, sha256, log, strict, "
                         "station, database, boards, autostart, reject_code, fullscreen, columns")
                      .Arg(key));
    }
    return true;
  }

  bool SlotKey(const std::string& key, const std::string& value) {
    SlotSetup& slot = setup_.slotSetups.back();
    if (key == "name") {
      if (value.empty()) return Fail(Phrase("StationFile", "the slot's name is empty"));
      slot.name = value;
    } else if (key == "port") {
      if (value.empty()) return Fail(Phrase("StationFile", "the slot's port is empty"));
      // A value without a slash stays a bare device name; one with a slash is a path, a relative
      // one taken from the file's folder.
      slot.port = value.find('/') == std::string::npos ? value : Path(value);
      portLines_.back() = line_;
    } else {
      return Fail(Phrase("StationFile", "unknown key '%1' in [slot]; use name, port").Arg(key));
    }
    return true;
  }

  bool UnitKey(const std::string& key, const std::string& value) {
    UnitSetup& unit = *setup_.unit;
    if (value.empty()) return Fail(Phrase("StationFile", "%1 has no value").Arg(key));
    if (key == "address") {
      const std::optional<std::uint64_t> address = Number(value);
      // Number allows up to 64 bits, but an address must fit in 32, so 0x100000000 is refused.
      if (!address || *address > 0xFFFFFFFF) {
        return Fail(Phrase("StationFile", "address must be a number such as 0x00FF00, not '%1'")
                        .Arg(value));
      }
      // Values up to 0xFFFFFFFF fit the signed field unchanged.
      unit.address = static_cast<std::int64_t>(*address);
    } else if (key == "format") {
      const std::optional<UnitFormat> format = ParseUnitFormat(Lower(value));
      if (!format) {
        return Fail(Phrase("StationFile",
                           "format must be u16le, u16be, u32le, u32be, u64le, u64be, ascii:N or "
                           "bcd:N (N from 1 to 256), not '%1'")
                        .Arg(value));
      }
      unit.format = *format;
    } else if (key == "source") {
      const std::string word = Lower(value);
      if (word == "counter") {
        unit.source = UnitSetup::Source::Counter;
      } else if (word == "list") {
        unit.source = UnitSetup::Source::List;
      } else if (word == "label") {
        unit.source = UnitSetup::Source::Label;
      } else {
        return Fail(
            Phrase("StationFile", "source must be counter, list or label, not '%1'").Arg(value));
      }
    } else if (key == "first" || key == "step") {
      const std::optional<std::uint64_t> number = Number(value);
      // first may be 0, but step must not, so step = 0 is refused.
      if (!number || (key == "step" && *number == 0)) {
        return Fail((key == "step"
                         ? Phrase("StationFile", "%1 must be a positive whole number, not '%2'")
                         : Phrase("StationFile", "%1 must be a whole number, not '%2'"))
                        .Arg(key)
                        .Arg(value));
      }
      (key == "first" ? unit.first : unit.step) = *number;
    } else if (key == "list" || key == "ledger") {
      (key == "list" ? unit.list : unit.ledger) = Path(value);
    } else if (key == "on_fail") {
      const std::string word = Lower(value);
      if (word != "skip" && word != "reuse") {
        return Fail(Phrase("StationFile", "on_fail must be skip or reuse, not '%1'").Arg(value));
      }
      // Compared lowercased, so "Skip" and "SKIP" both give Skip.
      unit.onFail = word == "skip" ? UnitSetup::OnFail::Skip : UnitSetup::OnFail::Reuse;
    } else {
      return Fail(Phrase("StationFile",
                         "unknown key '%1' in [unit]; use address, format, source, first, step, "
                         "list, ledger, on_fail")
                      .Arg(key));
    }
    return true;
  }

  // The values of [unit] are words and numbers, so a comment may follow them
  // on their line ("first = 1000   ; the first serial number").
  static std::string WithoutComment(const std::string& value) {
    // A ; or # begins a comment only after a space or tab: "1000   ; note" gives "1000", "a;b"
    // stays whole, and a leading ; is kept because the search starts at the second character.
    for (std::size_t at = 1; at < value.size(); ++at) {
      if ((value[at] == ';' || value[at] == '#') &&
          (value[at - 1] == ' ' || value[at - 1] == '\t')) {
        return Trim(value.substr(0, at));
      }
    }
    return value;
  }

  // A [unit] that leaves out what its source needs, or gives what another
  // source takes, would not issue what the operator meant.
  bool CheckUnit() {
    const UnitSetup& unit = *setup_.unit;
    const auto given = [&](const char* key) { return unitKeys_.count(key) > 0; };
    // Errors here name the [unit] header line, except a misplaced key, which names its own line.
    line_ = unitLine_;
    // Presence is judged from unitKeys_, the keys the file actually gave, not from the setup's
    // values.
    for (const char* key : {"address", "format", "source", "ledger"}) {
      if (!given(key)) return Fail(Phrase("StationFile", "[unit] needs %1 =").Arg(key));
    }
    const bool counter = unit.source == UnitSetup::Source::Counter;
    const bool list = unit.source == UnitSetup::Source::List;
    if (counter && !given("first")) {
      return Fail(Phrase("StationFile", "[unit] with source = counter needs first ="));
    }
    if (list && !given("list")) {
      return Fail(Phrase("StationFile", "[unit] with source = list needs list ="));
    }
    for (const char* key : {"first", "step", "list"}) {
      // list belongs only to source = list, first and step only to counter; with source = label
      // none of the three may appear.
      const bool belongs = std::string(key) == "list" ? list : counter;
      if (given(key) && !belongs) {
        line_ = unitKeys_[key];
        return Fail(Phrase("StationFile", "%1 does not go with source = %2")
                        .Arg(key)
                        .Arg(SourceName(unit.source)));
      }
    }
    return true;
  }

  static std::optional<std::uint64_t> Number(const std::string& value) {
    // A 0x or 0X prefix with at least one digit after it means hexadecimal; "0x" alone is read as
    // decimal and refused.
    const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
    const std::string digits = hex ? value.substr(2) : value;
    // Over 20 digits is refused before conversion; out_of_range catches the rest, e.g.
    // 18446744073709551616 or 17 hex digits.
    if (digits.empty() || digits.size() > 20) return std::nullopt;
    for (const char c : digits) {
      // Every character is checked first because stoull alone would accept leading spaces or a
      // sign.
      if (hex ? std::isxdigit(static_cast<unsigned char>(c)) == 0 : (c < '0' || c > '9')) {
        return std::nullopt;
      }
    }
    try {
      return std::stoull(digits, nullptr, hex ? 16 : 10);
    } catch (const std::out_of_range&) {
      return std::nullopt;
    }
  }

  std::string Path(const std::string& value) const {
    const std::filesystem::path path(value);
    // An empty or absolute value comes back unchanged; with the file at dir/station.ini, fw.mot
    // becomes dir/fw.mot.
    if (value.empty() || path.is_absolute()) return value;
    return (folder_ / path).string();
  }

  // Said to the operator who starts the station, in the operator's words; the
  // file's own words (its keys, values and sections) stay as they are.
  bool Fail(const Phrase& what) {
    // The message names origin_ and the current line_, so callers set line_ first when the error
    // belongs to another line.
    error_ = Phrase("StationFile", "%1, line %2: %3")
                 .Arg(origin_)
                 .Arg(std::to_string(line_))
                 .Arg(what.ForOperator())
                 .ForOperator();
    // Returning false lets callers write return Fail(...) and stop parsing at once.
    return false;
  }

  static Phrase YesOrNo(const std::string& key, const std::string& value) {
    return Phrase("StationFile", "%1 must be yes or no, not '%2'").Arg(key).Arg(value);
  }

  std::string origin_;
  // The base of relative paths; empty when origin has no folder part, leaving relative paths as
  // they are.
  std::filesystem::path folder_;
  StationSetup setup_;
  // slotLines_ and portLines_ run parallel to slotSetups: each slot's header line and the line of
  // its port key, 0 if none.
  std::vector<int> slotLines_;
  std::vector<int> portLines_;
  std::map<std::string, int> stationKeys_;  // the line of each key given
  std::map<std::string, int> slotKeys_;     // of the slot being read
  std::map<std::string, int> unitKeys_;
  int unitLine_ = 0;
  std::string section_;
  std::string error_;
  int line_ = 0;
};

}  // namespace

// Any value other than Counter or List, Label included, reads "label".
const char* SourceName(UnitSetup::Source source) {
  switch (source) {
    case UnitSetup::Source::Counter:
      return "counter";
    case UnitSetup::Source::List:
      return "list";
    case UnitSetup::Source::Label:
      break;
  }
  return "label";
}

const char* OnFailName(UnitSetup::OnFail onFail) {
  // Anything but Skip reads "reuse".
  return onFail == UnitSetup::OnFail::Skip ? "skip" : "reuse";
}

std::optional<bool> ParseBoardsMode(const std::string& value) {
  const std::string word = Lower(value);
  // The result says whether boards are per slot; case is ignored.
  if (word == "per-slot") return true;
  if (word == "per-round") return false;
  return std::nullopt;
}

bool IsSha256Text(const std::string& text) {
  // Exactly 64 hexadecimal digits in either case, with no prefix or spaces.
  return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                          [](unsigned char c) { return std::isxdigit(c) != 0; });
}

StationFileRead ParseStationFile(const std::string& text, const std::string& origin) {
  // origin names the text in error messages and gives the folder for relative paths.
  return Parser(origin).Parse(text);
}

StationFileRead ReadStationFile(const std::string& path) {
  // Read in binary, so line endings reach the parser unchanged; Trim drops the CR of a CRLF line.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return {std::nullopt,
            path + ": " +
                Phrase("StationFile", "cannot open: %1").Arg(std::strerror(errno)).ForOperator()};
  }
  std::ostringstream text;
  text << file.rdbuf();
  // Only a failed read counts here: an empty file parses to a setup with no slots and no error.
  if (file.bad()) {
    return {std::nullopt,
            path + ": " +
                Phrase("StationFile", "cannot read: %1").Arg(std::strerror(errno)).ForOperator()};
  }
  return ParseStationFile(text.str(), path);
}
