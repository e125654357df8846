#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>

// A time a supervisor gives for the start or the end of a shift, as
// milliseconds since the epoch: an ISO 8601 time ("2026-12-13T06:00",
// "2026-12-13T06:00:00Z"; without a zone it is local time) or date (its
// midnight, local time), "today" (the last local midnight), or a duration
// back from `now` ("8h", "90m", "2d", "45s"). Nothing for anything else.
std::optional<std::int64_t> ParseShiftTime(const std::string& text, const QDateTime& now);

// A time as the records write theirs (UTC, ISO 8601 with milliseconds), so
// that a filter compares it with theirs as text.
std::string RecordTimeText(std::int64_t msSinceEpoch);
