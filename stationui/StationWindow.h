#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "station/RoundRunner.h"
#include "station/StationOptions.h"
#include "station/StationStartup.h"

class ElidedLabel;
class QLabel;
class QListWidget;
class QPushButton;
class ScanField;
class SlotTile;
class StationPrinter;
class StopRoundQuestion;
class TileGrid;

// The production line's screen over the station engine: a tile per slot, the
// firmware at the top (shown, never chosen here: the station file decides),
// the counters since start, the latest downloads of the log, one Start button
// and the scan field that labels a round. Space, Return and F5 press Start;
// the scan field has the focus whenever no box is open, and nothing that can
// take the focus stops a round. Closing while a round runs asks first. With
// an expected SHA-256 the header shows a lock: nothing in the window changes
// the firmware, the slots or the log.
class StationWindow : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(StationWindow)

 public:
  // `startup` is a station that PrepareStation accepted; `ports` makes each
  // slot's port at the start of its rounds.
  StationWindow(StationStartup startup, const StationOptions& options, SlotPortFactory ports,
                QWidget* parent = nullptr);
  ~StationWindow() override;

  // Start, as its button and keys press it: the text in the scan field is a
  // scanned line (per slot a board's label, a slot's name or #N, or the
  // reject code; per round the round's label, which starts it); an empty
  // field starts the round. While a round runs, a scanned round label is kept
  // for the next round and nothing starts.
  void PressStart();
  // F8: every held board is rejected.
  void RejectHeld();
  // SIGINT or SIGTERM: the first closes the window once the running round has
  // ended, the second stops the round at once.
  void Interrupt(int signal);
  // The central record's uploader's state, in a line under the firmware.
  void ShowCentralStatus(const std::string& line);

  // 0 when every slot of every round sent its whole stream; the exit statuses
  // of qz20-cli station otherwise.
  int ExitStatus() const { return runner_->ExitStatus(); }
  // What the run came to: the boards sent and failed, and those not on record.
  const RunTally& Tally() const { return runner_->Tally(); }
  bool RoundRunning() const { return runner_->RoundRunning(); }

  // Full screen when the station file or --fullscreen asks, else maximised.
  void ShowOnScreen();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int ScreenPixels(int pixels) const;
  QWidget* BuildFirmwareBar();
  // What the header says of the firmware's check: a lock, or plainly that
  // any file is sent.
  QWidget* BuildLockLine(QWidget* parent);
  QWidget* BuildTiles();
  QWidget* BuildSidePanel();
  RoundRunner::Listener Listener();

  void StartRound(const std::string& board, const std::vector<int>& slots);
  void OnRoundStarted(int round, const std::vector<int>& slots, const std::string& board);
  void OnSlotState(int slot, SlotState state);
  void OnSlotProgress(int slot, int percent);
  void OnSlotEnded(int slot, const SlotOutcome& outcome);
  void OnRoundEnded(int round, const std::vector<SlotOutcome>& outcomes);
  void ShowTotals();
  void ShowNextLabel();
  void ShowBoard(int slot);
  void ShowRecentDownloads();
  // Says, in the window and on the console, that the log begins again at its
  // path.
  void ShowLogNotice(const std::string& notice);
  void SetControlsForRound(bool running);
  // The status line; in red when a board failed or went unrecorded.
  void SetStatus(const QString& text, bool trouble);
  int SlotsWorking() const;

  using Clock = std::chrono::steady_clock;
  struct SlotView {
    SlotTile* tile = nullptr;
    bool rejected = false;  // its last board was rejected
    Clock::time_point sendingSince{};
    int percent = 0;
    bool progressDue = false;  // a percent not yet shown
  };
  void ShowDueProgress();
  void ShowProgressIfDue(SlotView& view);

  std::shared_ptr<const StationFirmware> firmware_;
  const StationSetup setup_;
  std::unique_ptr<DownloadLog> log_;
  std::vector<SlotSetup> slotSetups_;
  const StationOptions options_;
  const std::int64_t idealMilliseconds_;     // of one slot's stream; -1 when unknown
  std::unique_ptr<StationPrinter> printer_;  // with --json

  std::vector<SlotView> slots_;
  TileGrid* grid_ = nullptr;
  StopRoundQuestion* stopQuestion_ = nullptr;  // while it asks
  ScanField* scan_ = nullptr;
  ElidedLabel* nextLabel_ = nullptr;
  QPushButton* start_ = nullptr;
  QLabel* status_ = nullptr;
  ElidedLabel* centralStatus_ = nullptr;  // the central record's state, when it has news
  ElidedLabel* logNotice_ = nullptr;
  QLabel* totals_ = nullptr;
  QListWidget* recent_ = nullptr;
  QTimer recentRefresh_;
  QTimer progressRefresh_;  // the tiles' progress, once a second

  std::string parkedBoard_;  // per round, scanned while a round ran: the next round's label
  bool closing_ = false;     // the operator stopped the round to close: close once it ends

  std::unique_ptr<RoundRunner> runner_;  // last: its slots report to everything above
};
