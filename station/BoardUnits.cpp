/*
 * Hands each board one value, taken from a counter, from the lines of a list, or from the board's
 * scanned label, and records every issue and outcome on a ledger so that a value goes to one board
 * only. Open checks the field, reads the list and the ledger, and refuses to start when nothing is
 * left; the constructor rebuilds from the ledger each key's last fate, its last holder and the
 * pool of values that may go out again. Peek picks the next candidate without consuming it and
 * Taken consumes the one Peek last picked, so the two pair up with no other Peek between them.
 * IssueRound and Settle hold the mutex while they write to the ledger, and ImageForBoard patches
 * an issued value into a copy of the release image.
 */
#include "station/BoardUnits.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "station/UnitPlacement.h"

namespace {

// Strips spaces, tabs and carriage returns at both ends, so " 42\r" gives "42", and a line of only
// these gives an empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The key of a value that fits no field: it is on the ledger as refused.
std::string RefusedKey(const std::string& value) { return "text:" + value; }

// Two lowercase hex digits per byte, so {0x0A, 0xFF} gives "0aff"; such a key never contains ':',
// so it cannot collide with a RefusedKey.
std::string KeyOf(const std::vector<std::uint8_t>& bytes) {
  std::string key;
  static const char* const kDigits = "0123456789abcdef";
  for (const std::uint8_t byte : bytes) {
    key += kDigits[byte >> 4];
    key += kDigits[byte & 0x0F];
  }
  return key;
}

}  // namespace

// Copies the release image and its digests, then writes the unit's bytes at its address.
BoardImage ImageForBoard(const StationFirmware& firmware, const BoardUnit& unit) {
  BoardImage board{firmware.image, firmware.areas};
  PatchUnit(board.image.areas, unit.address, unit.bytes);
  // Only the areas that hold the field differ from the release's.
  for (const int index : AreasHoldingField(board.image.areas, unit.address, unit.bytes.size())) {
    const MemoryArea& area = board.image.areas[index];
    // Digests are matched by area index, and each one for an area that holds the field is
    // recomputed over the patched data.
    for (AreaDigest& digest : board.areas) {
      if (digest.index == index) digest.sha256 = Sha256Hex(area.data.data(), area.data.size());
    }
  }
  return board;
}

// The checks run in order: field, list, ledger, then whether any value is left; the first failure
// is the refusal returned.
BoardUnits::Opening BoardUnits::Open(const UnitSetup& setup, const LoadedImage& image) {
  using Refusal = Opening::Refusal;
  if (const std::optional<std::string> problem =
          UnitFieldProblem(image, setup.address, setup.format.Bytes())) {
    return {nullptr, Refusal::Field, "[unit]: " + *problem};
  }
  std::vector<std::string> list;
  if (setup.source == UnitSetup::Source::List) {
    // The list is read in binary, so a CRLF line keeps its '\r' until Trim removes it; blank lines
    // are skipped and spend no value.
    std::ifstream file(setup.list, std::ios::binary);
    if (!file)
      return {nullptr, Refusal::List,
              "cannot read the list " + setup.list + ": " + std::strerror(errno)};
    std::string line;
    while (std::getline(file, line)) {
      if (const std::string value = Trim(line); !value.empty()) list.push_back(value);
    }
    // Reaching the end sets failbit but not badbit, so only a real read error is refused here.
    if (file.bad())
      return {nullptr, Refusal::List,
              "cannot read the list " + setup.list + ": " + std::strerror(errno)};
  }
  UnitLedger::Opening opening = UnitLedger::Open(setup.ledger);
  if (!opening.ledger) return {nullptr, Refusal::Ledger, opening.failure};
  std::shared_ptr<BoardUnits> units(
      new BoardUnits(setup, std::move(opening.ledger), std::move(list)));
  // Runs after the ledger is loaded, so a list whose lines are all on record already is refused at
  // opening.
  if (const std::optional<std::string> none = units->NoneLeft()) {
    return {nullptr, Refusal::Empty, *none};
  }
  return {std::move(units), Refusal::None, {}};
}

BoardUnits::BoardUnits(UnitSetup setup, std::unique_ptr<UnitLedger> ledger,
                       std::vector<std::string> list)
    : setup_(std::move(setup)),
      ledger_(std::move(ledger)),
      list_(std::move(list)),
      station_(NewLogId()) {
  // When a key appears more than once, the later entry overwrites the earlier one in both maps.
  for (const LedgerValue& value : ledger_->Contents().values) {
    fates_[value.key] = value.fate;
    lastHolder_[value.key] = {value.slot, value.board};
    if (Reusable(value)) reusable_.push_back(value.value);
  }
  // The counter restarts at the first number every run; Peek walks past numbers the ledger already
  // holds.
  nextNumber_ = setup_.first;
}

bool BoardUnits::Reusable(const LedgerValue& value) const {
  // Only values laid the same way: a value of another field is another thing.
  if (value.format != setup_.format.Name() || value.address != setup_.address) return false;
  return value.fate == UnitFate::Unused ||
         (value.fate == UnitFate::Failed && setup_.onFail == UnitSetup::OnFail::Reuse);
}

// A key never seen may be issued; one that is Unused may too; a Failed one only when failures are
// reused. Unknown and every other fate block it.
bool BoardUnits::MayIssue(const std::string& key) const {
  const auto found = fates_.find(key);
  if (found == fates_.end()) return true;
  return found->second == UnitFate::Unused ||
         (found->second == UnitFate::Failed && setup_.onFail == UnitSetup::OnFail::Reuse);
}

// The order is: prune the pool, then a pool value last held by this same slot and board, then the
// oldest pool value, then the counter or the list.
std::optional<std::string> BoardUnits::Peek(std::string& noneLeft, const UnitHolder* holder) {
  // Values that can no longer be issued (another board took them) go first.
  std::erase_if(reusable_, [&](const std::string& value) {
    const UnitEncoding encoding = EncodeUnit(setup_.format, value);
    return !encoding.Fits() || !MayIssue(KeyOf(encoding.bytes));
  });
  fromReusable_.reset();
  if (holder) {
    for (std::size_t at = 0; at < reusable_.size(); ++at) {
      const auto last = lastHolder_.find(KeyOf(EncodeUnit(setup_.format, reusable_[at]).bytes));
      if (last != lastHolder_.end() && last->second == std::pair(holder->slot, holder->board)) {
        fromReusable_ = at;
        return reusable_[at];
      }
    }
  }
  if (!reusable_.empty()) {
    fromReusable_ = 0;
    return reusable_.front();
  }
  if (setup_.source == UnitSetup::Source::Counter) {
    // A number already on record is consumed through Taken (fromReusable_ was just reset, so Taken
    // advances the counter) and the next one is tried. The loop stops at the first text that no
    // longer fits the format.
    while (!counterPassedEnd_) {
      const std::string text = CounterText(setup_.format, nextNumber_);
      const UnitEncoding encoding = EncodeUnit(setup_.format, text);
      if (!encoding.Fits()) break;
      if (MayIssue(KeyOf(encoding.bytes))) return text;
      Taken();
    }
    noneLeft = "the counter has passed the largest value " + setup_.format.Name() + " holds (" +
               setup_.format.Largest() + "); no value is left to issue";
    return std::nullopt;
  }
  for (; nextLine_ < list_.size(); ++nextLine_) {
    const std::string& text = list_[nextLine_];
    const UnitEncoding encoding = EncodeUnit(setup_.format, text);
    const std::string key = encoding.Fits() ? KeyOf(encoding.bytes) : RefusedKey(text);
    // A line that does not fit is offered only while no refusal of it is on record, so after a
    // restart a refused line is passed over.
    if (encoding.Fits() ? MayIssue(key) : fates_.count(key) == 0) return text;
  }
  noneLeft = "the list " + setup_.list + " has run out: all its " + std::to_string(list_.size()) +
             " values were issued";
  return std::nullopt;
}

// Consumes exactly what Peek last returned; the stored pool index stays valid only while the pool
// is unchanged between the two calls.
void BoardUnits::Taken() {
  if (fromReusable_) {
    reusable_.erase(reusable_.begin() + static_cast<std::ptrdiff_t>(*fromReusable_));
    fromReusable_.reset();
  } else if (setup_.source == UnitSetup::Source::Counter) {
    const std::uint64_t next = nextNumber_ + setup_.step;
    // For example, 2^64-1 plus a step of 1 wraps to 0, which is below the old number, so the
    // counter is marked as past its end.
    if (next < nextNumber_) counterPassedEnd_ = true;  // past 64 bits
    nextNumber_ = next;
  } else {
    ++nextLine_;
  }
}

LedgerEntry BoardUnits::Entry(LedgerEntry::Event event, const UnitHolder& holder,
                              const BoardUnit& unit) const {
  LedgerEntry entry;
  entry.event = event;
  entry.value = unit.value;
  entry.key = unit.key;
  entry.address = setup_.address;
  entry.format = setup_.format.Name();
  entry.source = SourceName(setup_.source);
  entry.station = station_;
  entry.slot = holder.slot;
  entry.slotName = holder.slotName;
  entry.round = holder.round;
  entry.board = holder.board;
  entry.downloadId = holder.downloadId;
  return entry;
}

UnitIssue BoardUnits::Decide(const UnitHolder& holder, std::vector<LedgerEntry>& entries) {
  BoardUnit unit;
  unit.address = setup_.address;
  unit.format = setup_.format.Name();
  // A label is the board's own value: nothing is peeked or consumed for it.
  if (setup_.source == UnitSetup::Source::Label) {
    unit.value = holder.board;
    if (unit.value.empty()) {
      return {UnitIssue::Kind::Refused, unit,
              "no label was scanned for the board; its value is its label (source = label)"};
    }
  } else {
    std::string noneLeft;
    const std::optional<std::string> text = Peek(noneLeft, &holder);
    if (!text) return {UnitIssue::Kind::NoneLeft, unit, noneLeft};
    unit.value = *text;
  }
  const UnitEncoding encoding = EncodeUnit(setup_.format, unit.value);
  if (!encoding.Fits()) {
    // A counter or label value that does not fit is refused without an entry; only a list line is
    // written on the ledger as refused.
    if (setup_.source != UnitSetup::Source::List) {
      return {UnitIssue::Kind::Refused, unit, encoding.error};
    }
    // The list's next line is spent on record, so that the board after this
    // one gets the line after it, now and after a restart.
    Taken();
    unit.key = RefusedKey(unit.value);
    fates_[unit.key] = UnitFate::Refused;
    entries.push_back(Entry(LedgerEntry::Event::Refused, holder, unit));
    entries.back().reason = encoding.error;
    return {UnitIssue::Kind::Refused, unit, encoding.error};
  }
  unit.bytes = encoding.bytes;
  unit.key = KeyOf(unit.bytes);
  // An unknown or reusable key passes here; any key whose fate blocks it is refused and nothing is
  // consumed.
  if (!MayIssue(unit.key)) {
    // A label scanned again: the value is its board's, once.
    return {UnitIssue::Kind::Refused, unit,
            "the value '" + unit.value + "' was issued before (" + FateWord(fates_[unit.key]) +
                "); a value goes to one board only"};
  }
  if (setup_.source != UnitSetup::Source::Label) Taken();
  // From here the value counts as issued, whether or not its entry reaches
  // the disk: a value that may be on the ledger is never issued again.
  fates_[unit.key] = UnitFate::Unknown;
  lastHolder_[unit.key] = {holder.slot, holder.board};
  entries.push_back(Entry(LedgerEntry::Event::Issued, holder, unit));
  return {UnitIssue::Kind::Issued, unit, {}};
}

UnitIssue BoardUnits::Issue(const UnitHolder& holder) { return IssueRound({holder}).front(); }

// Each board is decided in turn under the lock, and onLedger remembers which decisions added an
// entry.
std::vector<UnitIssue> BoardUnits::IssueRound(const std::vector<UnitHolder>& holders) {
  const std::lock_guard lock(mutex_);
  std::vector<UnitIssue> issues;
  std::vector<bool> onLedger;
  std::vector<LedgerEntry> entries;
  for (const UnitHolder& holder : holders) {
    const std::size_t before = entries.size();
    issues.push_back(Decide(holder, entries));
    onLedger.push_back(entries.size() > before);
  }
  // The round's entries in one write and one sync: one wait for the disk
  // however many slots there are.
  if (entries.empty()) return issues;
  // When the append fails, only the issues that added an entry become NotRecorded; their fates
  // stay Unknown, so those values are not issued again.
  if (const std::optional<std::string> failure = ledger_->Append(entries)) {
    for (std::size_t index = 0; index < issues.size(); ++index) {
      if (!onLedger[index]) continue;
      issues[index].kind = UnitIssue::Kind::NotRecorded;
      issues[index].reason = *failure;
    }
  }
  return issues;
}

std::optional<std::string> BoardUnits::Settle(const BoardUnit& unit, const UnitHolder& holder,
                                              UnitFate fate, const std::string& result,
                                              const std::string& reason) {
  const std::lock_guard lock(mutex_);
  LedgerEntry entry = Entry(LedgerEntry::Event::Outcome, holder, unit);
  entry.fate = fate;
  entry.result = result;
  entry.reason = reason;
  // The outcome goes on the ledger first; if that write fails, the in-memory fate is left as it
  // was.
  if (const std::optional<std::string> failure = ledger_->Append({entry})) return failure;
  fates_[unit.key] = fate;
  // A value whose new fate allows reissue (Unused, or Failed when failures are reused) goes back
  // into the pool.
  if (MayIssue(unit.key)) reusable_.push_back(unit.value);
  return std::nullopt;
}

std::optional<std::string> BoardUnits::NoneLeft() {
  const std::lock_guard lock(mutex_);
  // Labels come from the boards, so a label source never runs out.
  if (setup_.source == UnitSetup::Source::Label) return std::nullopt;
  std::string noneLeft;
  // Peek without a holder consumes nothing, so checking leaves the next value in place for Decide.
  if (Peek(noneLeft)) return std::nullopt;
  return noneLeft;
}
