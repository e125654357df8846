#pragma once

#include <QCoreApplication>
#include <QString>

#include "station/SlotOutcome.h"

// What the operator reads on a tile once its round is over: what happened to
// the board and the next step, in the operator's language, in words a line
// acts on. The technical reason stays in the log, the tooltip and --json.
class OperatorText {
  Q_DECLARE_TR_FUNCTIONS(OperatorText)

 public:
  // How a held failed board is tried again: by scanning its label (boards
  // per slot) or by its tile's Retry button (boards per round).
  enum class Resolve { Rescan, RetryButton };

  // Empty for a board sent and on record: there is nothing to do.
  static QString Of(const SlotOutcome& outcome, Resolve resolve = Resolve::RetryButton);
};
