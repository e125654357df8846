/*
 * Turns station events into output in one of three modes. Json writes one compact object per event
 * to out. Plain writes progress lines to err, and round tables and run summaries to out. Live
 * keeps one line per slot of the current round on err and rewrites that block in place. Per-slot
 * state lives in lines_, indexed by slot − 1 because slot numbers start at 1. RoundStarted must
 * come before a round's slot events, since it decides which lines belong to the round. drawn_
 * records whether the live block is the last thing on err. Any other text written there clears it,
 * so the next Redraw starts a new block below that text and does not overwrite it.
 */
#include "station/StationPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

namespace {

// Each event is one compact line, flushed at once so a reader of the stream sees it without delay.
void PrintJson(std::ostream& out, QJsonObject event) {
  out << QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString() << '\n' << std::flush;
}

// One decimal place: 12.345 gives "12.3 s".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

// Pads with spaces but never truncates, so a longer text pushes the later columns to the right.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

StationPrinter::StationPrinter(Mode mode, std::vector<SlotSetup> slots, std::ostream& out,
                               std::ostream& err)
    : mode_(mode), slots_(std::move(slots)), out_(out), err_(err), lines_(slots_.size()) {}

// Gives, for example, "slot 2 (Fixture B) /dev/ttyUSB1", and "slot 2 /dev/ttyUSB1" when the name
// is the default "slot 2". at() throws for a slot outside 1..slots.
std::string StationPrinter::Slot(int slot) const {
  const SlotSetup& setup = slots_.at(slot - 1);
  return "slot " + std::to_string(slot) +
         (setup.name == "slot " + std::to_string(slot) ? "" : " (" + setup.name + ")") + " " +
         setup.port;
}

// A label "SN-7" at attempt 2 gives " (board SN-7, attempt 2)". No label at attempt 3 gives "
// (attempt 3)". Without a boards callback the result is always empty.
std::string StationPrinter::BoardText(int slot) const {
  if (!boards_) return {};
  const SlotBoards::Board& board = boards_(slot);
  if (board.label.empty() && board.attempt <= 1) return {};
  std::string text = board.label.empty() ? "" : "board " + board.label;
  if (board.attempt > 1)
    text += (text.empty() ? "" : ", ") + std::string("attempt ") + std::to_string(board.attempt);
  return " (" + text + ")";
}

void StationPrinter::BoardAssigned(int slot, const std::string& board) {
  if (mode_ == Mode::Json) {
    PrintJson(out_, {{"event", "board_assigned"},
                     {"slot", slot},
                     {"name", Q(slots_.at(slot - 1).name)},
                     {"board", Q(board)}});
    return;
  }
  // The message lands below any live block, so the next Redraw must not move the cursor up over
  // it.
  drawn_ = false;
  err_ << "Board " << board << " on " << Slot(slot) << '\n' << std::flush;
}

void StationPrinter::BoardRejected(int slot, const std::string& board) {
  if (mode_ == Mode::Json) {
    PrintJson(out_, {{"event", "board_rejected"},
                     {"slot", slot},
                     {"name", Q(slots_.at(slot - 1).name)},
                     {"board", board.empty() ? QJsonValue() : QJsonValue(Q(board))}});
    return;
  }
  drawn_ = false;
  err_ << (board.empty() ? "The board" : "Board " + board) << " of " << Slot(slot)
       << " is rejected; the slot is free.\n"
       << std::flush;
}

// A line that has never started reads as 0 seconds.
double StationPrinter::Elapsed(int slot) const {
  const Line& line = lines_.at(slot - 1);
  if (line.started == Clock::time_point{}) return 0;
  return std::chrono::duration<double>(Clock::now() - line.started).count();
}

void StationPrinter::RoundStarted(int round, const std::vector<int>& slots,
                                  const std::string& board) {
  // Every line leaves the round first, so a slot missing from this round drops out of Redraw and
  // the tables. The listed slots then restart at Identifying with 0 %, a fresh start time, and no
  // result or value.
  round_ = round;
  board_ = board;
  for (Line& line : lines_) line.inRound = false;
  for (const int slot : slots)
    lines_.at(slot - 1) = {SlotState::Identifying, 0, Clock::now(), true, {}, {}};
  if (mode_ == Mode::Json) {
    QJsonObject event{{"event", "round_started"}, {"round", round}};
    event["board"] = board.empty() ? QJsonValue() : QJsonValue(Q(board));
    QJsonArray numbers;
    QJsonArray boards;
    for (const int slot : slots) {
      numbers.append(slot);
      // The boards array is sent only when a callback is set; an unlabelled board is written as
      // null.
      if (!boards_) continue;
      const SlotBoards::Board& board = boards_(slot);
      boards.append(
          QJsonObject{{"slot", slot},
                      {"board", board.label.empty() ? QJsonValue() : QJsonValue(Q(board.label))},
                      {"attempt", board.attempt}});
    }
    event["slots"] = numbers;
    if (boards_) event["boards"] = boards;
    PrintJson(out_, event);
    return;
  }
  // In Live mode the header is printed and then a new block is drawn below it. In Plain mode
  // Redraw returns at once.
  err_ << "Round " << round << (board.empty() ? "" : " (board " + board + ")") << ": "
       << slots.size() << (slots.size() == 1 ? " slot" : " slots") << '\n';
  drawn_ = false;
  Redraw();
}

// The method shares its name with the enum, so the type is written ::SlotState. The start time is
// reset on Sending, so Elapsed counts from the moment sending begins, not from identification.
void StationPrinter::SlotState(int slot, ::SlotState state) {
  Line& line = lines_.at(slot - 1);
  line.state = state;
  if (state == ::SlotState::Sending) line.started = Clock::now();
  switch (mode_) {
    case Mode::Json:
      if (state == ::SlotState::Sending) {
        QJsonObject event{{"event", "slot_started"},
                          {"round", round_},
                          {"slot", slot},
                          {"name", Q(slots_.at(slot - 1).name)},
                          {"port", Q(slots_.at(slot - 1).port)}};
        if (!line.unit.empty()) event["unit"] = Q(line.unit);
        PrintJson(out_, event);
      }
      break;
    case Mode::Plain:
      // Plain mode prints only the Identifying and Sending changes; the end of a slot is reported
      // by SlotEnded.
      if (state == ::SlotState::Identifying || state == ::SlotState::Sending) {
        err_ << "round " << round_ << ", " << Slot(slot) << ": " << SlotStateName(state) << '\n';
      }
      break;
    case Mode::Live:
      Redraw();
      break;
  }
}

void StationPrinter::SlotProgress(int slot, int percent) {
  Line& line = lines_.at(slot - 1);
  const int before = line.percent;
  line.percent = percent;
  if (mode_ == Mode::Live) {
    Redraw();
  } else if (percent / 10 != before / 10 && percent < 100) {
    if (mode_ == Mode::Json) {
      PrintJson(out_, {{"event", "progress"},
                       {"round", round_},
                       {"slot", slot},
                       {"percent", percent / 10 * 10}});
    } else {
      err_ << "round " << round_ << ", " << Slot(slot) << ": " << percent / 10 * 10 << " %, "
           << Seconds(Elapsed(slot)) << '\n';
    }
  }
}

// In Json mode nothing is printed here. The value appears in slot_started if it is already known
// by then, and in slot_ended from the outcome.
void StationPrinter::SlotUnit(int slot, const std::string& value) {
  Line& line = lines_.at(slot - 1);
  line.unit = value;
  if (mode_ == Mode::Plain)
    err_ << "round " << round_ << ", " << Slot(slot) << ": value " << value << '\n';
  if (mode_ == Mode::Live) Redraw();
}

void StationPrinter::SlotEnded(int slot, const SlotOutcome& outcome) {
  Line& line = lines_.at(slot - 1);
  // A successful slot is forced to 100 % so its live line does not stop at the last reported
  // percent.
  line.state = outcome.Sent() ? ::SlotState::Sent : ::SlotState::Failed;
  line.result = ResultWord(outcome.result);
  if (outcome.Sent()) line.percent = 100;
  switch (mode_) {
    case Mode::Json: {
      QJsonObject event{{"event", "slot_ended"},
                        {"round", round_},
                        {"slot", slot},
                        {"port", Q(slots_.at(slot - 1).port)},
                        {"result", ResultWord(outcome.result)},
                        {"reason", Q(outcome.reason)},
                        {"bytes", static_cast<qint64>(outcome.bytes)},
                        {"writes", static_cast<qint64>(outcome.writes)},
                        {"duration_ms", static_cast<qint64>(outcome.durationMs)}};
      if (boards_) {
        const SlotBoards::Board& board = boards_(slot);
        event["board"] = board.label.empty() ? QJsonValue() : QJsonValue(Q(board.label));
        event["attempt"] = board.attempt;
      }
      if (!outcome.unit.empty()) event["unit"] = Q(outcome.unit);
      PrintJson(out_, event);
      break;
    }
    case Mode::Plain:
      err_ << "round " << round_ << ", " << Slot(slot) << BoardText(slot) << ": "
           << ResultWord(outcome.result) << (outcome.reason.empty() ? "" : ": " + outcome.reason)
           << '\n';
      break;
    case Mode::Live:
      Redraw();
      break;
  }
}

// outcomes is indexed by slot position (index 0 is slot 1), so it must hold an entry for every
// slot, not only for those in the round.
void StationPrinter::RoundEnded(int round, const std::vector<SlotOutcome>& outcomes) {
  int sent = 0;
  int failed = 0;
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    if (!lines_[index].inRound) continue;
    (outcomes[index].Sent() ? sent : failed) += 1;
  }
  if (mode_ == Mode::Json) {
    PrintJson(out_,
              {{"event", "round_ended"}, {"round", round}, {"sent", sent}, {"failed", failed}});
    return;
  }
  // The table goes to out, not to err, so it stays on standard output below the live block.
  drawn_ = false;
  out_ << "Round " << round << (board_.empty() ? "" : " (board " + board_ + ")") << ": " << sent
       << " sent, " << failed << " failed\n";
  // The port column is as wide as the longest port of any slot, at least the 4 letters of "port",
  // plus two spaces.
  std::size_t portWidth = 4;
  for (const SlotSetup& setup : slots_) portWidth = std::max(portWidth, setup.port.size());
  out_ << "  " << Padded("slot", 6) << Padded("port", portWidth + 2) << Padded("result", 15)
       << Padded("bytes", 9) << "time\n";
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    if (!lines_[index].inRound) continue;
    const SlotOutcome& outcome = outcomes[index];
    out_ << "  " << Padded(std::to_string(index + 1), 6)
         << Padded(slots_[index].port, portWidth + 2) << Padded(ResultWord(outcome.result), 15)
         << Padded(std::to_string(outcome.bytes), 9)
         << Seconds(static_cast<double>(outcome.durationMs) / 1000.0)
         << BoardText(static_cast<int>(index) + 1) << '\n';
    if (!outcome.unit.empty()) out_ << "        value " << outcome.unit << '\n';
    if (!outcome.reason.empty()) out_ << "        " << outcome.reason << '\n';
  }
  out_ << std::flush;
}

namespace {

// A negative first-pass yield is written as null instead of a number.
QJsonObject TotalsJson(const RunTally::SlotTotals& totals) {
  const double yield = totals.FirstPassYield();
  return {{"sent", static_cast<qint64>(totals.sent)},
          {"held", static_cast<qint64>(totals.held)},
          {"rejected", static_cast<qint64>(totals.rejected)},
          {"attempts", static_cast<qint64>(totals.attempts)},
          {"failed_attempts", static_cast<qint64>(totals.failedAttempts)},
          {"first_pass_yield", yield < 0 ? QJsonValue() : QJsonValue(yield)}};
}

}  // namespace

void StationPrinter::RunEnded(const RunTally& tally) {
  const RunTally::SlotTotals total = tally.Total();
  const std::vector<RunTally::SlotTotals>& slots = tally.Slots();
  if (mode_ == Mode::Json) {
    QJsonArray slotArray;
    // tally.Slots() is matched with slots_ by position; at() throws if the tally holds more slots
    // than the printer knows.
    for (std::size_t index = 0; index < slots.size(); ++index) {
      QJsonObject entry = TotalsJson(slots[index]);
      entry["slot"] = static_cast<int>(index) + 1;
      entry["port"] = Q(slots_.at(index).port);
      slotArray.append(entry);
    }
    QJsonArray unrecorded;
    for (const RunTally::Unrecorded& board : tally.NotOnRecord()) {
      QJsonObject entry{{"slot", board.slot},
                        {"round", board.round},
                        {"result", ResultWord(board.outcome.result)},
                        {"reason", Q(board.outcome.recordFailure)}};
      entry["board"] = board.board.empty() ? QJsonValue() : QJsonValue(Q(board.board));
      unrecorded.append(entry);
    }
    QJsonObject event = TotalsJson(total);
    event["event"] = "run_ended";
    event["rounds"] = tally.Rounds();
    event["slots"] = slotArray;
    event["not_on_record"] = unrecorded;
    PrintJson(out_, event);
    return;
  }
  drawn_ = false;
  out_ << "Run: " << tally.Rounds() << (tally.Rounds() == 1 ? " round, " : " rounds, ")
       << total.sent << " sent, " << total.rejected << " rejected, " << total.held << " held; "
       << total.attempts << (total.attempts == 1 ? " attempt" : " attempts")
       << "; first-pass yield " << YieldText(total.FirstPassYield()) << '\n';
  std::size_t portWidth = 4;
  for (const SlotSetup& setup : slots_) portWidth = std::max(portWidth, setup.port.size());
  out_ << "  " << Padded("slot", 6) << Padded("port", portWidth + 2) << Padded("sent", 7)
       << Padded("rejected", 10) << Padded("held", 6) << Padded("attempts", 10) << "yield\n";
  for (std::size_t index = 0; index < slots.size(); ++index) {
    const RunTally::SlotTotals& totals = slots[index];
    out_ << "  " << Padded(std::to_string(index + 1), 6)
         << Padded(slots_.at(index).port, portWidth + 2) << Padded(std::to_string(totals.sent), 7)
         << Padded(std::to_string(totals.rejected), 10) << Padded(std::to_string(totals.held), 6)
         << Padded(std::to_string(totals.attempts), 10) << YieldText(totals.FirstPassYield())
         << '\n';
  }
  // The list of boards the log could not take is printed only when there is at least one.
  if (!tally.NotOnRecord().empty()) {
    out_ << "Not on record: the log could not take " << tally.NotOnRecord().size()
         << (tally.NotOnRecord().size() == 1 ? " board" : " boards") << ":\n";
    for (const RunTally::Unrecorded& board : tally.NotOnRecord()) {
      out_ << "  " << DescribeUnrecorded(board) << '\n';
    }
  }
  out_ << std::flush;
}

void StationPrinter::Note(const std::string& event, const std::string& text) {
  if (mode_ == Mode::Json) {
    PrintJson(out_, {{"event", Q(event)}, {"text", Q(text)}});
    return;
  }
  // The note appears below any live block, so the next Redraw draws a new block and does not
  // overwrite the note.
  drawn_ = false;
  err_ << text << '\n' << std::flush;
}

// The slot text is padded to 32 characters and the state to 12, so the columns line up across
// slots. A percent is shown only while sending or after a send, and the result word only for a
// failed slot.
std::string StationPrinter::LiveText(int slot) const {
  const Line& line = lines_.at(slot - 1);
  std::string text = Padded(Slot(slot), 32) + " " + Padded(SlotStateName(line.state), 12);
  if (line.state == ::SlotState::Sending || line.state == ::SlotState::Sent) {
    text += " " + std::to_string(line.percent) + " %";
  }
  if (line.state == ::SlotState::Failed) text += " " + line.result;
  if (!line.unit.empty()) text += "  value " + line.unit;
  if (line.state == ::SlotState::Sending) text += "  " + Seconds(Elapsed(slot));
  return text;
}

// Each line begins with "\r\x1b[K", which returns to column 0 and erases the rest of the line, so
// a shorter line leaves no trace of the longer one before it. "\x1b[NA" then moves up N lines. The
// count of lines in the round is the same as at the last draw, because only RoundStarted changes
// which lines are in the round, and it also clears drawn_.
void StationPrinter::Redraw() {
  if (mode_ != Mode::Live) return;
  std::string text;
  int count = 0;
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    if (!lines_[index].inRound) continue;
    text += "\r\x1b[K" + LiveText(static_cast<int>(index) + 1) + "\n";
    ++count;
  }
  // Back up over the lines drawn last time and draw them again in place.
  if (drawn_) err_ << "\x1b[" << count << "A";
  err_ << text << std::flush;
  drawn_ = true;
}
