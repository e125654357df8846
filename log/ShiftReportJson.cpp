/*
 * Turns a finished ShiftReport into one compact JSON object with Qt's JSON classes. The total's
 * counts sit at the top level, and the group tables, the failures by cause, the listed failures
 * and the board histories are added as members beside them. A missing yield, result, USB serial,
 * board or unit becomes JSON null, while reason, slot name and the other texts stay strings even
 * when empty.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "log/ShiftReport.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

QJsonValue TextOrNull(const std::optional<std::string>& text) {
  return text ? QJsonValue(Text(*text)) : QJsonValue();
}

QJsonObject CountsJson(const ShiftCounts& counts) {
  // FirstPassYield gives -1 when no board is finished, and that is written as null instead of a
  // number.
  const double yield = counts.FirstPassYield();
  return {{"sent", static_cast<qint64>(counts.sent)},
          {"rejected", static_cast<qint64>(counts.rejected)},
          {"held", static_cast<qint64>(counts.held)},
          {"unfinished", static_cast<qint64>(counts.unfinished)},
          {"attempts", static_cast<qint64>(counts.attempts)},
          {"first_pass", static_cast<qint64>(counts.firstPass)},
          {"first_pass_yield", yield < 0 ? QJsonValue() : QJsonValue(yield)}};
}

QJsonArray GroupsJson(const std::vector<ShiftGroup>& groups) {
  QJsonArray array;
  for (const ShiftGroup& group : groups) {
    // The name is added to the counts object, so a group row carries the same keys as the
    // top-level counts plus "name".
    QJsonObject object = CountsJson(group.counts);
    object["name"] = Text(group.name);
    array.append(object);
  }
  return array;
}

QJsonObject AttemptJson(const ShiftAttempt& attempt) {
  // Of the attempt's fields, downloadId, sessionId, started and fileSha256 are left out of the
  // JSON.
  QJsonObject object{
      {"time", Text(attempt.time)},
      {"host", Text(attempt.host)},
      {"station", Text(attempt.station)},
      {"slot", attempt.slot},
      {"slot_name", Text(attempt.slotName)},
      {"port", Text(attempt.port)},
      {"usb_serial",
       attempt.usbSerial.empty() ? QJsonValue() : QJsonValue(Text(attempt.usbSerial))},
      {"round", attempt.round},
      {"attempt", attempt.attempt},
      {"file", Text(attempt.file)},
      {"result", attempt.result.empty() ? QJsonValue() : Text(attempt.result)},
      {"reason", Text(attempt.reason)}};
  // Board and unit are null when the attempt had none, not an empty string.
  object["board"] = TextOrNull(attempt.board);
  object["unit"] = TextOrNull(attempt.unit);
  return object;
}

}  // namespace

std::string ShiftReportJson(const ShiftReport& report) {
  QJsonObject object = CountsJson(report.total);
  object["per_slot"] = GroupsJson(report.perSlot);
  object["per_programmer"] = GroupsJson(report.perProgrammer);
  object["per_file"] = GroupsJson(report.perFile);
  QJsonObject causes;
  // One member per cause, keyed by its readable name such as "board or contact", in enum order; a
  // cause with no failures still appears with 0.
  for (std::size_t cause = 0; cause < kFailureCauses; ++cause) {
    causes[FailureCauseName(static_cast<FailureCause>(cause))] =
        static_cast<qint64>(report.failuresByCause[cause]);
  }
  object["failures_by_cause"] = causes;
  object["failure_count"] = static_cast<qint64>(report.failureCount);
  QJsonArray failures;
  for (const ShiftAttempt& attempt : report.failures) failures.append(AttemptJson(attempt));
  object["failures"] = failures;
  QJsonArray boards;
  for (const BoardHistory& board : report.boards) {
    QJsonArray attempts;
    for (const ShiftAttempt& attempt : board.attempts) attempts.append(AttemptJson(attempt));
    QJsonArray slots;
    for (const std::string& slot : board.slots) slots.append(Text(slot));
    // The label goes under "board", the same key an attempt uses for its board.
    boards.append(QJsonObject{{"board", Text(board.label)},
                              {"unit", TextOrNull(board.unit)},
                              {"attempts", attempts},
                              {"slots", slots},
                              {"first_time", Text(board.firstTime)},
                              {"last_time", Text(board.lastTime)},
                              {"disposition", Text(board.disposition)}});
  }
  object["boards"] = boards;
  object["unlabelled_boards"] = static_cast<qint64>(report.unlabelledBoards);
  // Compact output has no indentation or line breaks; QJsonObject keeps its keys sorted, so
  // members come out in alphabetical order rather than in the order they were set.
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
