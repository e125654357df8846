#pragma once

#include <QJsonObject>
#include <string>
#include <string_view>

// A new record's id: a random UUID, so that the record can be stored exactly
// once wherever it is copied to.
std::string NewRecordId();

// The id of a record read back: its own `record_id` when it holds a UUID,
// else one derived from the line's bytes (a name-based UUID), so that a
// record of an older log keeps the same id however often it is read.
std::string RecordIdOf(const QJsonObject& record, std::string_view line);

// True when `text` is a UUID in its usual 36-character form.
bool IsRecordId(std::string_view text);
