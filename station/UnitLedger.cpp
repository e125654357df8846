/*
 * Keeps an append-only ledger of one JSON object per line for the values issued to boards.
 * ReadUnitLedger replays the lines into LedgerContents: one LedgerValue per key in the order first
 * issued, the line numbers that are no entry, and a torn last line. UnitLedger::Open opens or
 * creates the file and takes an exclusive flock, which is held until the ledger is destroyed. It
 * refuses any ledger with a line that is no entry, and marks a torn last line with a "torn" entry.
 * Each AppendLine writes all its text in one write and syncs it before returning.
 */
#include "station/UnitLedger.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "image/LineReader.h"
#include "log/JsonLine.h"

namespace {

// Longer lines are cut and judged as no entry, or as torn when last.
constexpr std::size_t kMaxLedgerLine = 1 << 16;

std::string SystemReason(int error) { return std::system_category().message(error); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The reverse of FateWord. An unknown word makes an outcome no entry.
std::optional<UnitFate> FateOf(const std::string& word) {
  for (const UnitFate fate :
       {UnitFate::Unknown, UnitFate::Sent, UnitFate::Failed, UnitFate::Refused, UnitFate::Unused}) {
    if (word == FateWord(fate)) return fate;
  }
  return std::nullopt;
}

// Applies one line; false when it is no entry.
bool Apply(LedgerContents& contents, std::string_view line) {
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
  if (!document.isObject()) return false;
  const QJsonObject entry = document.object();
  const std::string event = entry["event"].toString().toStdString();
  // A line first taken for no entry because later lines followed it is taken off the invalid list
  // here. This can only happen when the torn entry comes after it.
  if (event == "torn") {
    // A line cut short, that a station passed over and said so: no entry.
    std::erase(contents.invalidLines, entry["line"].toInteger());
    ++contents.entries;
    return true;
  }
  const std::string key = entry["key"].toString().toStdString();
  // A line with no key or another event is no entry.
  if (key.empty() || (event != "issued" && event != "outcome" && event != "refused")) return false;
  auto found = contents.byKey.find(key);
  if (found == contents.byKey.end()) {
    if (event == "outcome") return false;  // an outcome of a value never issued
    // byKey gives each key's index in values. New keys are appended, so values stays in the order
    // first issued.
    found = contents.byKey.emplace(key, contents.values.size()).first;
    contents.values.emplace_back();
  }
  LedgerValue& value = contents.values[found->second];
  value.key = key;
  value.value = entry["value"].toString().toStdString();
  // An outcome keeps the value's issue fields, but its value text comes from the outcome line.
  if (event == "outcome") {
    const std::optional<UnitFate> fate = FateOf(entry["fate"].toString().toStdString());
    if (!fate) return false;
    value.fate = *fate;
    value.reason = entry["reason"].toString().toStdString();
  } else {
    // Issuing a key again counts another issue, and resets its fate to Unknown or, for a refusal,
    // to Refused.
    ++value.issues;
    value.fate = event == "refused" ? UnitFate::Refused : UnitFate::Unknown;
    value.address = entry["address"].toInteger();
    value.format = entry["format"].toString().toStdString();
    value.source = entry["source"].toString().toStdString();
    value.board = entry["board"].toString().toStdString();
    value.slot = entry["slot"].toInt();
    value.slotName = entry["slot_name"].toString().toStdString();
    value.round = entry["round"].toInt();
    value.time = entry["time"].toString().toStdString();
    value.downloadId = entry["download_id"].toString().toStdString();
    value.reason = entry["reason"].toString().toStdString();
  }
  ++contents.entries;
  return true;
}

LedgerContents ReadFrom(std::FILE* file) {
  LedgerContents contents;
  LineReader reader(file, kMaxLedgerLine, LineReader::LineEnds::LfOnly);
  std::string_view text;
  // A line is judged once the next is seen: only the last may be torn.
  std::optional<std::pair<std::int64_t, std::string>> pending;
  bool pendingEnded = false;
  const auto judge = [&](bool last) {
    // Only a line that ended in a newline and parses is applied. A file ending in an unfinished
    // object with no newline gives tornLastLine, while the same text followed by more lines is
    // invalid.
    if (pendingEnded && Apply(contents, pending->second)) return;
    if (last) {
      contents.tornLastLine = pending->first;
    } else {
      contents.invalidLines.push_back(pending->first);
    }
  };
  while (reader.Next(text)) {
    // Blank lines are skipped, but a cut line is still judged.
    if (text.find_first_not_of(" \t\r") == std::string_view::npos && !reader.Cut()) continue;
    if (pending) judge(false);
    pending.emplace(reader.LineNumber(), reader.Cut() ? std::string() : std::string(text));
    if (reader.Cut()) reader.SkipRestOfLine(nullptr);
    pendingEnded = reader.Ended();
  }
  // On a read error the last pending line is never judged, and failure makes Open refuse the
  // ledger.
  if (reader.Error() != 0) {
    contents.failure = SystemReason(reader.Error());
    return contents;
  }
  if (pending) judge(true);
  return contents;
}

// The process that holds a lock on the file, from the kernel's table of locks.
std::optional<long> LockHolder(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string inode = ":" + std::to_string(status.st_ino);
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, where;
    // A /proc/locks line reads like "1: FLOCK ADVISORY WRITE 1234 08:02:5678 0 EOF". A waiting
    // lock has "->" as its second field, which shifts the rest.
    fields >> number >> kind;
    if (kind == "->") continue;  // a waiter
    fields >> mode >> access >> pid >> where;
    // Only FLOCK locks whose major:minor:inode field ends in this file's inode count.
    if (kind != "FLOCK" || where.size() < inode.size() ||
        where.compare(where.size() - inode.size(), inode.size(), inode) != 0) {
      continue;
    }
    try {
      // A pid field that is no number gives no holder.
      return std::stol(pid);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

const char* FateWord(UnitFate fate) {
  switch (fate) {
    case UnitFate::Unknown:
      return "unknown";
    case UnitFate::Sent:
      return "sent";
    case UnitFate::Failed:
      return "failed";
    case UnitFate::Refused:
      return "refused";
    case UnitFate::Unused:
      break;
  }
  return "unused";
}

const LedgerValue* LedgerContents::Find(const std::string& key) const {
  const auto found = byKey.find(key);
  return found == byKey.end() ? nullptr : &values[found->second];
}

LedgerContents ReadUnitLedger(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    LedgerContents contents;
    // A missing file is an empty ledger with no failure. Any other open error is reported.
    if (errno != ENOENT) contents.failure = SystemReason(errno);
    return contents;
  }
  return ReadFrom(file.get());
}

std::string LedgerLine(const LedgerEntry& entry) {
  JsonLine line;
  line.Add("time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  const char* event = entry.event == LedgerEntry::Event::Issued    ? "issued"
                      : entry.event == LedgerEntry::Event::Outcome ? "outcome"
                                                                   : "refused";
  line.Add("event", event).Add("value", Text(entry.value)).Add("key", Text(entry.key));
  // An outcome line carries the fate and result. Issued and refused lines carry where and how the
  // value goes in the image. Reason appears on every line except issued.
  if (entry.event == LedgerEntry::Event::Outcome) {
    line.Add("fate", FateWord(entry.fate)).Add("result", Text(entry.result));
  } else {
    line.Add("address", static_cast<qint64>(entry.address))
        .Add("format", Text(entry.format))
        .Add("source", Text(entry.source));
  }
  if (entry.event != LedgerEntry::Event::Issued) line.Add("reason", Text(entry.reason));
  line.Add("board", Text(entry.board))
      .Add("slot", entry.slot)
      .Add("slot_name", Text(entry.slotName))
      .Add("round", entry.round)
      .Add("station", Text(entry.station))
      .Add("host", QSysInfo::machineHostName())
      .Add("pid", static_cast<qint64>(::getpid()))
      .Add("download_id", Text(entry.downloadId));
  return line.Text();
}

UnitLedger::Opening UnitLedger::Open(const std::string& path) {
  const auto fail = [&](const std::string& reason) {
    return Opening{nullptr, "the ledger " + path + " " + reason};
  };
  std::error_code folderError;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // Checked before open may create the file. An error here counts as not existing, and only
  // decides whether the folder is synced.
  const bool existed = std::filesystem::exists(path, folderError);
  // O_NONBLOCK keeps open from waiting, as on a FIFO, and the fstat check below refuses anything
  // but a regular file. The F_SETFL call then leaves only O_APPEND.
  const int descriptor =
      ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (descriptor < 0) return fail("cannot be written: " + SystemReason(errno));
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return fail("cannot be written: not a regular file");
  }
  ::fcntl(descriptor, F_SETFL, O_APPEND);
  // One station at a time: two on one ledger could give two boards one value.
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved before LockHolder and close can change it.
    const int error = errno;
    const std::optional<long> holder = LockHolder(descriptor);
    ::close(descriptor);
    // Only EWOULDBLOCK means another process holds the lock. Any other error is reported as it is.
    if (error != EWOULDBLOCK) return fail("cannot be locked: " + SystemReason(error));
    return fail("is in use by another station" +
                (holder ? " (process " + std::to_string(*holder) + ")" : std::string()) +
                "; one ledger serves one station at a time");
  }
  // A new ledger must survive a power cut as its first entry does.
  if (!existed && !parent.empty()) {
    // Syncing the folder makes the new file's name durable, not just its contents. A failure to
    // open the folder is passed over.
    const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  // Read through a separate stream while the lock is held, so no other station can append during
  // the read.
  LedgerContents contents = ReadUnitLedger(path);
  if (!contents.failure.empty()) {
    ::close(descriptor);
    return fail("cannot be read: " + contents.failure);
  }
  // Any line that is no entry refuses the whole ledger.
  if (!contents.invalidLines.empty()) {
    ::close(descriptor);
    return fail("has a line that is no entry (line " +
                std::to_string(contents.invalidLines.front()) +
                "); what it issued cannot be known, so nothing is issued from it");
  }
  bool tornTail = false;
  // A last byte other than a newline means the next append must start a new line. An empty file
  // has no tail.
  if (status.st_size > 0) {
    char last = '\n';
    tornTail = ::pread(descriptor, &last, 1, status.st_size - 1) == 1 && last != '\n';
  }
  const std::int64_t torn = contents.tornLastLine;
  std::unique_ptr<UnitLedger> ledger(
      new UnitLedger(path, descriptor, std::move(contents), tornTail));
  // Entries will follow the torn line: it is marked as passed over, so that
  // it is never taken for a broken entry in the middle.
  if (torn > 0) {
    // On failure the ledger is destroyed here, which closes the descriptor and drops the lock.
    if (const std::optional<std::string> failure = ledger->AppendLine(
            JsonLine()
                .Add("time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                .Add("event", "torn")
                .Add("line", static_cast<qint64>(torn))
                .Text())) {
      return {nullptr, *failure};
    }
  }
  return {std::move(ledger), {}};
}

UnitLedger::UnitLedger(std::string path, int descriptor, LedgerContents contents, bool tornTail)
    : path_(std::move(path)),
      descriptor_(descriptor),
      contents_(std::move(contents)),
      tornTail_(tornTail) {}

// Closing the descriptor also releases the flock taken in Open.
UnitLedger::~UnitLedger() { ::close(descriptor_); }

std::optional<std::string> UnitLedger::Append(const std::vector<LedgerEntry>& entries) {
  std::string lines;
  for (const LedgerEntry& entry : entries) {
    // Entries are joined by newlines into one text, and AppendLine adds the last newline, so a
    // batch goes out in a single write.
    if (!lines.empty()) lines += '\n';
    lines += LedgerLine(entry);
  }
  return AppendLine(lines);
}

std::optional<std::string> UnitLedger::AppendLine(const std::string& text) {
  // A torn last line stays a line of its own.
  const std::string line = (tornTail_ ? "\n" : "") + text + '\n';
  const ssize_t written = ::write(descriptor_, line.data(), line.size());
  if (written < 0) return "cannot write the ledger " + path_ + ": " + SystemReason(errno);
  // After a short write the ledger ends mid-line, so the next append starts on a new line.
  if (static_cast<std::size_t>(written) != line.size()) {
    tornTail_ = true;
    return "cannot write the ledger " + path_ + ": the disk took part of an entry";
  }
  tornTail_ = false;
  // A failed sync is reported, although the line was written and tornTail_ is already cleared.
  if (::fsync(descriptor_) != 0)
    return "cannot sync the ledger " + path_ + ": " + SystemReason(errno);
  return std::nullopt;
}
