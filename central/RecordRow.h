#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The columns of one record as the central record stores it, in the order of
// RecordColumns(), as text for the server (nullopt for NULL), the last being
// the whole record as JSON.
struct RecordRow {
  std::string recordId;
  std::vector<std::optional<std::string>> values;
};

// The column names, in order, for an INSERT.
const std::vector<std::string>& RecordColumns();

// A line of a log as a row; nothing when the line is no record (not a JSON
// object with an `event`). A field of the wrong type is NULL in its column;
// the whole record keeps it.
std::optional<RecordRow> RecordRowOf(std::string_view line);
