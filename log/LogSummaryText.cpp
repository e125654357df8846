/*
 * Writes the summary for a person as plain text. SummaryText writes the head (log, record count
 * and time span, rounds), then the board totals, a table per slot and per file, the failures, and
 * finally the tail (unfinished downloads and reading notes). It builds from SummaryHeadText and
 * SummaryTailText, so a caller that prints those parts alone gets the same lines. Slots name their
 * host only when the summary saw more than one host.
 */
#include <algorithm>
#include <sstream>

#include "log/LogSummary.h"
#include "log/TextTable.h"

namespace {

// The file table shows only the first 12 characters of each SHA-256.
constexpr std::size_t kShortSha256 = 12;

std::vector<std::string> CountCells(const DownloadCounts& counts) {
  return {std::to_string(counts.sent), std::to_string(counts.failed),
          std::to_string(counts.unfinished)};
}

// For example, host "a", slot 2 and name "left" give "a slot 2 left" with the host and "slot 2
// left" without it; an empty name is dropped.
std::string SlotText(const std::string& host, int slot, const std::string& name, bool withHost) {
  std::string text = withHost ? host + " " : "";
  text += "slot " + std::to_string(slot);
  if (!name.empty()) text += " " + name;
  return text;
}

// A reason may span lines; turning newlines into spaces keeps each entry to at most two lines.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string EntryText(const DownloadEntry& entry, bool withHost) {
  std::string text = "  " + entry.time + "  " +
                     SlotText(entry.host, entry.slot, entry.slotName, withHost) + "  " +
                     entry.port + "  round " + std::to_string(entry.round);
  if (entry.board) text += "  board " + *entry.board;
  text += "  " + entry.file + '\n';
  // An ended download gets a second, indented line "result: reason". An unfinished one gets its
  // reason alone, if it has one. Otherwise the entry is a single line.
  if (!entry.result.empty()) {
    text += "      " + entry.result + ": " + OneLine(entry.reason) + '\n';
  } else if (!entry.reason.empty()) {
    text += "      " + entry.reason + '\n';
  }
  return text;
}

std::string EntriesText(const char* heading, const std::vector<DownloadEntry>& entries,
                        std::int64_t count, bool withHost) {
  // With nothing counted, the whole section is left out, heading included.
  if (count == 0) return "";
  std::string text = std::string("\n") + heading + '\n';
  for (const DownloadEntry& entry : entries) text += EntryText(entry, withHost);
  // For example, 14 failures with 10 listed add "and 4 more".
  const auto unlisted = count - static_cast<std::int64_t>(entries.size());
  if (unlisted > 0) text += "  and " + std::to_string(unlisted) + " more\n";
  return text;
}

}  // namespace

std::string SummaryHeadText(const LogSummary& summary) {
  std::ostringstream text;
  text << "Log: " << summary.path << '\n';
  text << "Records: " << summary.reading.records;
  // The time span is shown only when a first time is known.
  if (!summary.firstTime.empty()) {
    text << ", from " << summary.firstTime << " to " << summary.lastTime;
  }
  text << '\n';
  text << "Rounds: " << summary.rounds << '\n';
  return text.str();
}

std::string SummaryTailText(const LogSummary& summary) {
  std::ostringstream text;
  text << EntriesText("Started but never ended, newest first:", summary.unfinished,
                      summary.total.unfinished, summary.hosts > 1);
  const std::vector<std::string> notes = ReadingNotes(summary);
  // The blank line that sets the notes apart is written only when there are notes.
  if (!notes.empty()) text << '\n';
  for (const std::string& note : notes) text << "Note: " << note << '\n';
  return text.str();
}

std::string SummaryText(const LogSummary& summary) {
  // When the reading failed, the text is that failure alone, with no figures.
  if (!summary.reading.failure.empty()) return summary.reading.failure + '\n';
  const bool withHost = summary.hosts > 1;
  std::ostringstream text;
  text << SummaryHeadText(summary);
  text << "Boards: " << summary.total.sent << " sent, " << summary.total.failed << " failed, "
       << summary.total.unfinished << " unfinished";
  // Ends that could not be written are part of the unfinished count, so they are shown in
  // parentheses after it rather than as a separate total.
  if (summary.endsNotWritten > 0) {
    text << " (" << summary.endsNotWritten << " whose end record could not be written)";
  }
  text << '\n';

  if (!summary.perSlot.empty()) {
    // The first row is the table's heading; each slot adds one row with its port and its three
    // counts.
    std::vector<std::vector<std::string>> rows{{"slot", "port", "sent", "failed", "unfinished"}};
    for (const SlotCounts& slot : summary.perSlot) {
      std::vector<std::string> row{SlotText(slot.host, slot.slot, slot.slotName, withHost),
                                   slot.port};
      for (std::string& cell : CountCells(slot.counts)) row.push_back(std::move(cell));
      rows.push_back(std::move(row));
    }
    text << '\n' << TextTable(rows, 2);
  }
  if (!summary.perFile.empty()) {
    std::vector<std::vector<std::string>> rows{{"file", "sha256", "sent", "failed", "unfinished"}};
    for (const FileCounts& file : summary.perFile) {
      std::vector<std::string> row{file.file, file.fileSha256.substr(0, kShortSha256)};
      for (std::string& cell : CountCells(file.counts)) row.push_back(std::move(cell));
      rows.push_back(std::move(row));
    }
    text << '\n' << TextTable(rows, 2);
  }

  // Failures come before the tail, so the unfinished downloads and the notes close the text.
  text << EntriesText("Failures, newest first:", summary.failures, summary.total.failed, withHost);
  text << SummaryTailText(summary);
  return text.str();
}
