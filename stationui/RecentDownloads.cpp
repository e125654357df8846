/*
 * Reads the end of a download log and gives its latest downloads, one record each, then words one
 * record for the operator. RecentDownloads reads a tail of the file, RecordsOf parses its whole
 * lines, and OnePerDownload keeps each download's latest record, newest first. The tail grows
 * fourfold until enough downloads turn up, the file's start is reached, or the largest tail has
 * been read. DescribeRecentDownload formats one record and leaves failures to ReasonLine.
 */
#include "stationui/RecentDownloads.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <fstream>
#include <map>
#include <string_view>

#include "control/DownloadOutcome.h"
#include "stationui/ReasonLine.h"

namespace {

// The tail grows 64 KiB, 256 KiB, 1 MiB, 4 MiB, 16 MiB, so there are at most five reads.
constexpr std::streamoff kFirstTail = 64 * 1024;
constexpr std::streamoff kLargestTail = 16 * 1024 * 1024;

// The records of the whole lines in `tail`; the first line is only a piece
// when the tail does not start at the beginning of the file.
std::vector<LogRecord> RecordsOf(std::string_view tail, bool wholeFirstLine) {
  std::vector<LogRecord> records;
  std::size_t begin = 0;
  if (!wholeFirstLine) {
    // A tail that starts mid-file may start mid-line, so everything up to the first newline is
    // skipped. A tail with no newline yields no records.
    begin = tail.find('\n');
    if (begin == std::string_view::npos) return records;
    ++begin;
  }
  while (begin < tail.size()) {
    std::size_t end = tail.find('\n', begin);
    // A last line without a newline is still handed to ParseLogRecord, up to the tail's end.
    if (end == std::string_view::npos) end = tail.size();
    if (auto record = ParseLogRecord(tail.substr(begin, end - begin))) {
      if (record->event != LogRecord::Event::Other) records.push_back(std::move(*record));
    }
    begin = end + 1;
  }
  return records;
}

// Newest first, each download where its latest record stands.
std::vector<LogRecord> OnePerDownload(std::vector<LogRecord> records, std::size_t count) {
  std::map<std::pair<std::string, std::string>, std::size_t> latest;
  for (std::size_t index = 0; index < records.size(); ++index) {
    // A later index overwrites an earlier one, so each host and download id pair keeps the
    // position of its latest record.
    latest[{records[index].host, records[index].downloadId}] = index;
  }
  std::vector<std::size_t> positions;
  for (const auto& entry : latest) positions.push_back(entry.second);
  // Sorting positions from high to low puts records later in the file first.
  std::sort(positions.rbegin(), positions.rend());
  if (positions.size() > count) positions.resize(count);
  std::vector<LogRecord> downloads;
  for (const std::size_t position : positions) downloads.push_back(std::move(records[position]));
  return downloads;
}

}  // namespace

std::vector<LogRecord> RecentDownloads(const std::string& path, std::size_t count) {
  // Opening at the end makes tellg give the file's size.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff size = file.tellg();
  for (std::streamoff tail = kFirstTail;; tail *= 4) {
    const std::streamoff start = std::max<std::streamoff>(0, size - tail);
    std::string bytes(static_cast<std::size_t>(size - start), '\0');
    file.seekg(start);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::vector<LogRecord> downloads = OnePerDownload(RecordsOf(bytes, start == 0), count);
    // Each larger tail reads and parses all its bytes anew, including those read before.
    if (downloads.size() >= count || start == 0 || tail >= kLargestTail) return downloads;
  }
}

std::string DescribeRecentDownload(const LogRecord& record) {
  const QDateTime time =
      QDateTime::fromString(QString::fromStdString(record.time), Qt::ISODateWithMs);
  std::string line =
      time.isValid() ? time.toLocalTime().toString("HH:mm:ss").toStdString() : record.time;
  line +=
      "  " + (record.slotName.empty() ? QCoreApplication::translate("RecentDownloads", "slot %1")
                                            .arg(record.slot)
                                            .toStdString()
                                      : record.slotName);
  if (record.board) {
    line += "  " + QCoreApplication::translate("RecentDownloads", "board %1")
                       .arg(QString::fromStdString(*record.board))
                       .toStdString();
  }
  if (record.event == LogRecord::Event::Start) {
    return line + "  " + QCoreApplication::translate("RecentDownloads", "started").toStdString();
  }
  if (record.event == LogRecord::Event::Rejected) {
    return line + "  " + QCoreApplication::translate("RecentDownloads", "rejected").toStdString();
  }
  if (record.result == ResultWord(DownloadResult::Sent)) {
    return line + "  " + QCoreApplication::translate("RecentDownloads", "sent").toStdString();
  }
  // No write count is passed, so a write failure here shows without "after N writes".
  return line + "  " + ReasonLine(record.result, record.reason, record.port);
}
