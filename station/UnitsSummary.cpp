/*
 * Reads a unit ledger, counts its values by the fate of their latest issue, and collects as gaps
 * all values that did not end Sent. With a log, it also looks up what the log says of each gap's
 * download. SummariseUnits fills the summary, and the text and JSON renderers only read it. The
 * gaps point into the summary's own contents.values, so they stay valid only while that vector is
 * neither changed nor copied away.
 */
#include "station/UnitsSummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "log/LogReader.h"

namespace {

// The JSON output always carries a count for each of these fates, zero included.
constexpr UnitFate kFates[] = {UnitFate::Sent, UnitFate::Failed, UnitFate::Unknown,
                               UnitFate::Unused, UnitFate::Refused};

// This explains a gap line. Sent values never become gaps, so "sent" is only a fallback.
std::string Why(UnitFate fate) {
  switch (fate) {
    case UnitFate::Unknown:
      return "issued, and the station stopped before it could say what became of it: never issued "
             "again";
    case UnitFate::Failed:
      return "its board failed once bytes had gone out: the board may hold it";
    case UnitFate::Refused:
      return "it does not fit its format: no board got it";
    case UnitFate::Unused:
      return "its board's download never began: it goes to the next board";
    case UnitFate::Sent:
      break;
  }
  return "sent";
}

// With slot 3, slotName "slot 3", round 2 and no board or time, the result is "slot 3, round 2": a
// slot name that only repeats the number is left out.
std::string Where(const LedgerValue& value) {
  std::string where = "slot " + std::to_string(value.slot);
  if (!value.slotName.empty() && value.slotName != where) where += " (" + value.slotName + ")";
  where += ", round " + std::to_string(value.round);
  if (!value.board.empty()) where += ", board " + value.board;
  if (!value.time.empty()) where += ", " + value.time;
  return where;
}

}  // namespace

UnitsSummary SummariseUnits(const std::string& ledger, const std::string& log) {
  UnitsSummary summary;
  summary.ledger = ledger;
  summary.contents = ReadUnitLedger(ledger);
  // A station makes its ledger; none at the path is a wrong path, not an empty ledger.
  if (summary.contents.failure.empty() && !std::filesystem::exists(ledger)) {
    summary.contents.failure = "no such file";
  }
  for (const LedgerValue& value : summary.contents.values) {
    // Each value is counted once, by its latest fate. Refused values are counted but not issued.
    // Unknown, Failed, Unused and Refused values all become gaps.
    ++summary.byFate[value.fate];
    if (value.fate != UnitFate::Refused) ++summary.issued;
    if (value.fate != UnitFate::Sent) summary.gaps.push_back(&value);
  }
  if (log.empty()) return summary;
  summary.withLog = true;
  for (const LedgerValue* gap : summary.gaps) {
    // Each gap's id starts as "not in the log", so an id the log never mentions keeps that text. A
    // gap with no download id gets no entry, and two gaps that share an id share one entry.
    if (!gap->downloadId.empty()) summary.logResults[gap->downloadId] = "not in the log";
  }
  // Records whose download id is not one of the gaps' ids are ignored.
  const LogReading reading = ReadLog(log, [&](const LogRecord& record) {
    const auto found = summary.logResults.find(record.downloadId);
    if (found == summary.logResults.end()) return;
    // An End result overwrites anything, including "started, no end". A Start only changes the
    // untouched "not in the log", so a Start read after the End keeps the result.
    if (record.event == LogRecord::Event::End) {
      found->second = record.result;
    } else if (record.event == LogRecord::Event::Start && found->second == "not in the log") {
      found->second = "started, no end";
    }
  });
  summary.logFailure = reading.failure;
  return summary;
}

std::string UnitsSummaryText(const UnitsSummary& summary) {
  const LedgerContents& contents = summary.contents;
  // A ledger that cannot be read gives only this line, with no counts.
  if (!contents.failure.empty())
    return "cannot read the ledger " + summary.ledger + ": " + contents.failure + "\n";
  // A fate that no value has counts as 0, because byFate holds only the fates that occurred.
  const auto count = [&](UnitFate fate) {
    const auto found = summary.byFate.find(fate);
    return found == summary.byFate.end() ? std::int64_t{0} : found->second;
  };
  std::string text =
      "Ledger " + summary.ledger + ": " + std::to_string(contents.entries) + " entries\n";
  text += "Issued: " + std::to_string(summary.issued) + " values; sent " +
          std::to_string(count(UnitFate::Sent)) + ", failed " +
          std::to_string(count(UnitFate::Failed)) + ", unknown " +
          std::to_string(count(UnitFate::Unknown)) + ", unused " +
          std::to_string(count(UnitFate::Unused)) + "\n";
  if (count(UnitFate::Refused) > 0) {
    text += "Refused: " + std::to_string(count(UnitFate::Refused)) + " values that fit no field\n";
  }
  if (summary.gaps.empty()) {
    text += "Gaps: none; every value issued is on a board that was sent\n";
  } else {
    text += "Gaps: " + std::to_string(summary.gaps.size()) +
            " values held by no board that was sent:\n";
    for (const LedgerValue* gap : summary.gaps) {
      text += "  " + gap->value + ": " + FateWord(gap->fate) + ", " + Where(*gap) + "; " +
              Why(gap->fate);
      if (!gap->reason.empty()) text += " (" + gap->reason + ")";
      if (summary.withLog) {
        const auto found = summary.logResults.find(gap->downloadId);
        // A gap with no log entry, for example one with no download id, gets no log part.
        if (found != summary.logResults.end()) text += "; the log: " + found->second;
      }
      text += "\n";
    }
  }
  // tornLastLine holds the torn line's number, and 0 means no line was torn.
  if (contents.tornLastLine > 0) {
    text += "Passed over: the last line (" + std::to_string(contents.tornLastLine) + ") is torn\n";
  }
  for (const std::int64_t line : contents.invalidLines) {
    text += "Passed over: line " + std::to_string(line) + " is no entry\n";
  }
  if (!summary.logFailure.empty())
    text += "The log could not be read: " + summary.logFailure + "\n";
  return text;
}

// Unlike the text form, the JSON keeps every count and list even when the ledger could not be
// read, and adds "failure" beside them.
std::string UnitsSummaryJson(const UnitsSummary& summary) {
  QJsonObject object;
  object["ledger"] = QString::fromStdString(summary.ledger);
  object["entries"] = static_cast<qint64>(summary.contents.entries);
  object["issued"] = static_cast<qint64>(summary.issued);
  for (const UnitFate fate : kFates) {
    const auto found = summary.byFate.find(fate);
    // Each fate's count goes under its FateWord name, so the keys always include every fate listed
    // in kFates.
    object[FateWord(fate)] = static_cast<qint64>(found == summary.byFate.end() ? 0 : found->second);
  }
  QJsonArray gaps;
  for (const LedgerValue* gap : summary.gaps) {
    QJsonObject entry{{"value", QString::fromStdString(gap->value)},
                      {"fate", FateWord(gap->fate)},
                      {"slot", gap->slot},
                      {"round", gap->round},
                      {"board", QString::fromStdString(gap->board)},
                      {"time", QString::fromStdString(gap->time)},
                      {"reason", QString::fromStdString(gap->reason)},
                      {"download_id", QString::fromStdString(gap->downloadId)}};
    if (summary.withLog) {
      const auto found = summary.logResults.find(gap->downloadId);
      // When a log was given, "log" is null for a gap that has no entry. When no log was given,
      // the key is left out.
      entry["log"] = found == summary.logResults.end()
                         ? QJsonValue()
                         : QJsonValue(QString::fromStdString(found->second));
    }
    gaps.append(entry);
  }
  object["gaps"] = gaps;
  object["torn_last_line"] = static_cast<qint64>(summary.contents.tornLastLine);
  QJsonArray invalid;
  for (const std::int64_t line : summary.contents.invalidLines)
    invalid.append(static_cast<qint64>(line));
  object["invalid_lines"] = invalid;
  if (!summary.contents.failure.empty())
    object["failure"] = QString::fromStdString(summary.contents.failure);
  if (!summary.logFailure.empty())
    object["log_failure"] = QString::fromStdString(summary.logFailure);
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
