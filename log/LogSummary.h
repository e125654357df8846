#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "log/LogReader.h"

struct DownloadCounts {
  std::int64_t sent = 0;
  std::int64_t failed = 0;
  std::int64_t unfinished = 0;  // started, and no end on record
};

struct SlotCounts {
  std::string host;
  int slot = 0;
  std::string slotName;
  std::string port;  // the last one the slot used
  DownloadCounts counts;
};

struct FileCounts {
  std::string file;
  std::string fileSha256;
  DownloadCounts counts;
};

// One download as the summary lists it: from its end record, or from its
// start record when it never ended.
struct DownloadEntry {
  std::string time;
  std::string host;
  int slot = 0;
  std::string slotName;
  int round = 0;
  std::string port;
  std::optional<std::string> board;
  std::string file;
  std::string fileSha256;
  std::string result;  // empty for a download that never ended
  std::string reason;  // of a download that never ended too: why it has no end
};

// What a log holds. A start and its end pair up by host and download id. A
// round is a round number within one session of one host. A download whose
// start has no end is unfinished: the program was stopped, is still running,
// or, when the same slot of the same session went on to another download,
// could not write the end record.
struct LogSummary {
  std::string path;
  LogReading reading;
  std::int64_t unknownRecords = 0;  // records of an event this version does not know
  std::string firstTime;
  std::string lastTime;
  std::int64_t hosts = 0;
  std::int64_t rounds = 0;
  DownloadCounts total;
  // Unfinished downloads whose slot went on in the same run of its program:
  // their end record could not be written.
  std::int64_t endsNotWritten = 0;
  // End records whose start is not in the log (it may be in an earlier,
  // rotated one): counted apart, as no board.
  std::int64_t endsWithoutStart = 0;
  std::vector<SlotCounts> perSlot;        // by host, slot number and name
  std::vector<FileCounts> perFile;        // by file and SHA-256, in the order they first appear
  std::vector<DownloadEntry> failures;    // newest first, the first few of total.failed
  std::vector<DownloadEntry> unfinished;  // newest first, the first few of total.unfinished
};

// Reads and summarises a log; at most `listed` failures and unfinished
// downloads are kept for the lists.
LogSummary SummariseLog(const std::string& path, std::size_t listed = 10);

// Which records a summary counts; an empty field lets every record in.
struct RecordFilter {
  std::string station;
  std::string since;  // UTC, as the records write their time: from then on
  std::string until;  // UTC: before then
  bool Admits(const LogRecord& record) const;
};

// Reads records in order from any source (the log, the central record): the
// reader hands each to the function it is given, and says what it found.
using RecordSource = std::function<LogReading(const std::function<void(const LogRecord&)>&)>;

// The same summary over the records of any source that the filter admits, so
// that the figures of the central record and of a log are the same for the
// same records. `source` names it in the summary.
LogSummary SummariseRecords(const std::string& source, const RecordSource& read,
                            const RecordFilter& filter = {}, std::size_t listed = 10);

// What the reading skipped, one sentence each: a torn last line, invalid
// and overlong lines, records of an unknown kind, ends without their start.
std::vector<std::string> ReadingNotes(const LogSummary& summary);

// The summary for a person, several lines, each ending with a newline.
std::string SummaryText(const LogSummary& summary);
// Its first lines (the log, its records and their time span, the rounds) and
// its last (the downloads that never ended, and the reading notes).
std::string SummaryHeadText(const LogSummary& summary);
std::string SummaryTailText(const LogSummary& summary);
// The summary as one JSON object on one line, without the final newline.
std::string SummaryJson(const LogSummary& summary);
