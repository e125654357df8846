/*
 * Turns a supervisor's start or end time into epoch milliseconds, and epoch milliseconds back into
 * the UTC text the records use. Keywords and durations are relative to the `now` passed in.
 */
#include "log/TimeRange.h"

#include <QRegularExpression>
#include <QTimeZone>

std::optional<std::int64_t> ParseShiftTime(const std::string& text, const QDateTime& now) {
  const QString value = QString::fromStdString(text).trimmed();
  if (value.compare("today", Qt::CaseInsensitive) == 0) {
    // Midnight at the start of now's local date.
    return QDateTime(now.toLocalTime().date(), QTime(0, 0)).toMSecsSinceEpoch();
  }
  // One to six digits and one lowercase unit letter; "1h30m", "-2h" or "8H" match nothing here and
  // fall through to the ISO parsing.
  static const QRegularExpression duration("^(\\d{1,6})([smhd])$");
  if (const QRegularExpressionMatch match = duration.match(value); match.hasMatch()) {
    const std::int64_t count = match.captured(1).toLongLong();
    const std::int64_t unit = match.captured(2) == "s"   ? 1000
                              : match.captured(2) == "m" ? 60'000
                              : match.captured(2) == "h" ? 3'600'000
                                                         : 86'400'000;
    // "90m" gives now minus 90 × 60,000 = 5,400,000 ms.
    return now.toMSecsSinceEpoch() - count * unit;
  }
  // The millisecond form is tried first, then plain ISO, then a bare date at its local midnight.
  QDateTime time = QDateTime::fromString(value, Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(value, Qt::ISODate);
  if (!time.isValid()) {
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (date.isValid()) time = QDateTime(date, QTime(0, 0));
  }
  if (!time.isValid()) return std::nullopt;
  return time.toMSecsSinceEpoch();
}

std::string RecordTimeText(std::int64_t msSinceEpoch) {
  // Written in UTC so that a filter's bound and a record's time compare correctly as text.
  return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC)
      .toString(Qt::ISODateWithMs)
      .toStdString();
}
