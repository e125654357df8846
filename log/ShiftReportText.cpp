/*
 * Renders a ShiftReport for a person as aligned text, and for a spreadsheet as CSV. The text
 * starts with a summary line and adds the slot, programmer and file tables through TextTable when
 * any slot exists. It then lists failures by cause, the newest failures and, on request, a table
 * of board labels. CSV holds either that board table alone or one count row per group plus the
 * total. CountCells gives both formats the same column order for counts.
 */
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "log/ShiftReport.h"
#include "log/TextTable.h"

namespace {

// The order here must match the headings in GroupTable and the CSV header: sent, rejected, held,
// unfinished, attempts, yield.
std::vector<std::string> CountCells(const ShiftCounts& counts) {
  return {std::to_string(counts.sent),     std::to_string(counts.rejected),
          std::to_string(counts.held),     std::to_string(counts.unfinished),
          std::to_string(counts.attempts), YieldText(counts.FirstPassYield())};
}

std::string GroupTable(const char* heading, const std::vector<ShiftGroup>& groups) {
  std::vector<std::vector<std::string>> rows{
      {heading, "sent", "rejected", "held", "unfinished", "attempts", "first-pass yield"}};
  for (const ShiftGroup& group : groups) {
    std::vector<std::string> row{group.name};
    for (std::string& cell : CountCells(group.counts)) row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  // Only the name column is left-aligned; the counts and the yield are right-aligned.
  return TextTable(rows, 1);
}

// A reason may span several lines; flattening it keeps each listed failure to exactly two lines.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// First line: when, where and which attempt; second line, indented further: the result and, if
// any, the reason.
std::string AttemptText(const ShiftAttempt& attempt) {
  std::string text = "  " + attempt.time + "  " + attempt.station + " slot " +
                     std::to_string(attempt.slot) + "  " + attempt.port;
  if (attempt.board) text += "  board " + *attempt.board;
  text += "  attempt " + std::to_string(attempt.attempt) + '\n';
  text += "      " + attempt.result +
          (attempt.reason.empty() ? "" : ": " + OneLine(attempt.reason)) + '\n';
  return text;
}

// Quotes a cell only when it holds a comma, a double quote or a newline, doubling inner quotes:
// say "hi" becomes "say ""hi""".
std::string Csv(std::string cell) {
  if (cell.find_first_of(",\"\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

std::string CsvRow(const std::vector<std::string>& cells) {
  std::string line;
  for (const std::string& cell : cells) line += (line.empty() ? "" : ",") + Csv(cell);
  return line + '\n';
}

// Puts a board's slots into one table cell, in the order they are given.
std::string SlotsText(const std::vector<std::string>& slots) {
  std::string text;
  for (const std::string& slot : slots) text += (text.empty() ? "" : "; ") + slot;
  return text;
}

}  // namespace

std::string ShiftReportText(const ShiftReport& report, bool boards) {
  std::ostringstream text;
  const ShiftCounts& total = report.total;
  text << "Boards: " << total.sent << " sent, " << total.rejected << " rejected, " << total.held
       << " still held";
  // Sent, rejected and held are always printed; unfinished only when there is any.
  if (total.unfinished > 0) text << ", " << total.unfinished << " unfinished";
  // Exactly one attempt reads "1 attempt"; zero or several take the plural.
  text << "; " << total.attempts << (total.attempts == 1 ? " attempt" : " attempts")
       << "; first-pass yield " << YieldText(total.FirstPassYield()) << '\n';
  // Only perSlot is checked: when it is empty, all three group tables are skipped.
  if (!report.perSlot.empty()) {
    text << '\n' << GroupTable("slot", report.perSlot);
    text << '\n' << GroupTable("programmer", report.perProgrammer);
    text << '\n' << GroupTable("file", report.perFile);
  }
  text << "\nFailures by cause:\n";
  // Indexed by cause, so the four entries must stay in the order of FailureCause.
  const char* what[] = {"write failed mid-download", "no programmer, port error",
                        "stopped, refused", "anything else"};
  for (std::size_t cause = 0; cause < kFailureCauses; ++cause) {
    // Only the last cause, other, is hidden at zero; the first three always print, even as 0.
    if (cause == kFailureCauses - 1 && report.failuresByCause[cause] == 0) continue;
    text << "  " << FailureCauseName(static_cast<FailureCause>(cause)) << " (" << what[cause]
         << "): " << report.failuresByCause[cause] << '\n';
  }
  if (!report.failures.empty()) {
    const auto shown = static_cast<std::int64_t>(report.failures.size());
    text << "\nFailures, newest first";
    // failures is capped at the listed count, so when fewer are held than failed the heading says
    // how many are shown, e.g. "the latest 10 of 37".
    if (shown < report.failureCount) {
      text << " (the latest " << shown << " of " << report.failureCount
           << "; --all lists every one)";
    }
    text << ":\n";
    for (const ShiftAttempt& attempt : report.failures) text << AttemptText(attempt);
  }
  if (boards) {
    text << "\nBoards by label:\n";
    // The text table shows the attempt count last, while the CSV puts it third.
    std::vector<std::vector<std::string>> rows{
        {"board", "unit", "disposition", "first", "last", "slots", "attempts"}};
    for (const BoardHistory& board : report.boards) {
      rows.push_back({board.label, board.unit.value_or("-"), board.disposition, board.firstTime,
                      board.lastTime, SlotsText(board.slots),
                      std::to_string(board.attempts.size())});
    }
    // The first six columns are text; only the attempt count is right-aligned.
    text << TextTable(rows, 6);
    // Boards without a label have no history to list, so only their number is printed.
    if (report.unlabelledBoards > 0) {
      text << "  and " << report.unlabelledBoards
           << (report.unlabelledBoards == 1 ? " board" : " boards") << " without a label\n";
    }
  }
  return text.str();
}

std::string ShiftReportCsv(const ShiftReport& report, bool boards) {
  std::string csv;
  // With boards the CSV holds the board table only; no count rows follow.
  if (boards) {
    csv += CsvRow({"board", "unit", "attempts", "disposition", "first", "last", "slots"});
    for (const BoardHistory& board : report.boards) {
      csv += CsvRow({board.label, board.unit.value_or(""), std::to_string(board.attempts.size()),
                     board.disposition, board.firstTime, board.lastTime, SlotsText(board.slots)});
    }
    return csv;
  }
  csv += CsvRow(
      {"kind", "name", "sent", "rejected", "held", "unfinished", "attempts", "first_pass_yield"});
  // Appends rows straight to csv through the captured reference.
  const auto rows = [&](const char* kind, const std::vector<ShiftGroup>& groups) {
    for (const ShiftGroup& group : groups) {
      std::vector<std::string> row{kind, group.name};
      for (std::string& cell : CountCells(group.counts)) row.push_back(std::move(cell));
      // A bare number a spreadsheet reads; empty when no board is finished.
      row.back() = YieldText(group.counts.FirstPassYield());
      // YieldText's "87.5 %" loses its last two characters, " %", to become 87.5; "-" becomes an
      // empty cell.
      row.back() = row.back() == "-" ? "" : row.back().substr(0, row.back().size() - 2);
      csv += CsvRow(row);
    }
  };
  rows("slot", report.perSlot);
  rows("programmer", report.perProgrammer);
  rows("file", report.perFile);
  // The total comes last as a single row whose kind and name are both "all".
  rows("all", {{"all", report.total}});
  return csv;
}
