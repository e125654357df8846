#pragma once

class QWidget;

// Asks before a window closes on a running round. "Keep sending" is the
// default and the answer to Escape, so that a key pressed by habit (Space,
// Return, a foot switch) never stops the round. True when the operator
// chose to stop it.
bool AskToStopRound(QWidget* parent, int slotsWorking);
