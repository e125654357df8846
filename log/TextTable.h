#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Rows as a table for a terminal: each column as wide as its widest cell,
// the first `textColumns` left-aligned, the rest (counts) right-aligned, every
// line indented by two spaces and ended with a newline.
std::string TextTable(const std::vector<std::vector<std::string>>& rows, std::size_t textColumns);
