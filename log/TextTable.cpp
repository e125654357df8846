/*
 * Lays out rows of cells as fixed-width text columns, padding each cell to its column's widest
 * entry. Rows may differ in length; a short row simply ends early.
 */
#include "log/TextTable.h"

#include <algorithm>

std::string TextTable(const std::vector<std::vector<std::string>>& rows, std::size_t textColumns) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t column = 0; column < row.size(); ++column) {
      widths[column] = std::max(widths[column], row[column].size());
    }
  }
  std::string text;
  for (const auto& row : rows) {
    // One leading space here and one before each cell give the two-space indent.
    std::string line = " ";
    for (std::size_t column = 0; column < row.size(); ++column) {
      const std::string padding(widths[column] - row[column].size(), ' ');
      line += ' ';
      line += column < textColumns ? row[column] + padding : padding + row[column];
    }
    // Trims the padding of a left-aligned last column, so no line ends in spaces.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return text;
}
