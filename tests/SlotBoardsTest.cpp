// The rules of a line that traces boards, without a station: where a scanned
// label goes, what is refused, and what a held board allows.
#include <gtest/gtest.h>

#include "station/SlotBoards.h"

namespace {

using Kind = SlotBoards::Scan::Kind;
using Stage = SlotBoards::Stage;

SlotBoards ThreeSlots() { return SlotBoards({"Fixture A", "Fixture B", "slot 3"}); }

std::vector<std::string> Labels(const SlotBoards& boards) {
  std::vector<std::string> labels;
  for (int slot = 1; slot <= boards.SlotCount(); ++slot) {
    labels.push_back(boards.Of(slot).stage == Stage::Free ? "-" : boards.Of(slot).label);
  }
  return labels;
}

// Scanned lines in order, and where each went.
TEST(SlotBoards, ScannedLinesGoToTheNextSlotWithoutABoard) {
  const struct {
    const char* line;
    Kind kind;
    int slot;
    std::vector<std::string> after;
  } steps[] = {
      {"SN-1", Kind::Assigned, 1, {"SN-1", "-", "-"}},
      {"SN-1", Kind::Duplicate, 1, {"SN-1", "-", "-"}},
      {"#3", Kind::Picked, 3, {"SN-1", "-", "-"}},
      {"SN-2", Kind::Assigned, 3, {"SN-1", "-", "SN-2"}},
      {"Fixture A", Kind::Picked, 1, {"SN-1", "-", "SN-2"}},
      {"SN-3", Kind::Replaced, 1, {"SN-3", "-", "SN-2"}},
      {"SN-4", Kind::Assigned, 2, {"SN-3", "SN-4", "SN-2"}},
      {"SN-5", Kind::NoFreeSlot, 0, {"SN-3", "SN-4", "SN-2"}},
      {"#4", Kind::NoSuchSlot, 4, {"SN-3", "SN-4", "SN-2"}},
      {"#0", Kind::NoSuchSlot, 0, {"SN-3", "SN-4", "SN-2"}},
  };
  SlotBoards boards = ThreeSlots();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    const SlotBoards::Scan scan = boards.Take(step.line);
    EXPECT_EQ(scan.kind, step.kind);
    EXPECT_EQ(scan.slot, step.slot);
    EXPECT_EQ(Labels(boards), step.after);
  }
  EXPECT_TRUE(boards.AllAssigned());
}

// Escape takes back the last assignment still waiting, then the one before.
TEST(SlotBoards, TakeBackUndoesTheLastAssignments) {
  SlotBoards boards = ThreeSlots();
  boards.Take("SN-1");
  boards.Take("SN-2");
  EXPECT_EQ(boards.TakeBack(), std::make_pair(2, std::string("SN-2")));
  EXPECT_EQ(Labels(boards), (std::vector<std::string>{"SN-1", "-", "-"}));
  EXPECT_EQ(boards.Take("SN-9").slot, 2);  // the freed slot is the next again
  boards.TakeBack();
  boards.TakeBack();
  EXPECT_EQ(boards.TakeBack(), std::nullopt);
  // A started board cannot be taken back.
  boards.Take("SN-1");
  boards.BeginAssigned();
  EXPECT_EQ(boards.TakeBack(), std::nullopt);
}

// A failed board stays on its slot; its label retries it, attempt after
// attempt; a sent or rejected one frees the slot.
TEST(SlotBoards, AFailedBoardIsHeldUntilRetriedOrRejected) {
  SlotBoards boards = ThreeSlots();
  boards.Take("SN-1");
  boards.Take("SN-2");
  const std::vector<SlotBoards::Attempt> first = boards.BeginAssigned();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].label, "SN-2");
  EXPECT_EQ(first[1].attempt, 1);
  boards.Ended(1, true);
  boards.Ended(2, false);
  EXPECT_EQ(boards.InStage(Stage::Held), std::vector<int>{2});
  EXPECT_EQ(boards.HeldText(), "slot 2 (Fixture B) holds board SN-2");
  EXPECT_EQ(boards.Take("SN-2").kind, Kind::Retry);
  EXPECT_EQ(boards.Take("#2").kind, Kind::Picked);
  EXPECT_EQ(boards.Take("SN-7").kind, Kind::SlotBusy);  // the picked slot holds a failed board

  for (const int attempt : {2, 3}) {
    const std::vector<SlotBoards::Attempt> retry = boards.BeginRetry({1, 2});
    ASSERT_EQ(retry.size(), 1u);  // slot 1 holds nothing to retry
    EXPECT_EQ(retry[0].slot, 2);
    EXPECT_EQ(retry[0].label, "SN-2");
    EXPECT_EQ(retry[0].attempt, attempt);
    boards.Ended(2, false);
  }
  boards.Rejected(2);
  EXPECT_FALSE(boards.AnyHeld());
  EXPECT_EQ(boards.Take("SN-8").slot, 1);               // both slots are free again
  EXPECT_EQ(boards.Take("SN-2").kind, Kind::Assigned);  // a rejected label is no duplicate
}

}  // namespace
