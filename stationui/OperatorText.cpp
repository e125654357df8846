#include "stationui/OperatorText.h"

QString OperatorText::Of(const SlotOutcome& outcome, Resolve resolve) {
  // A failed board stays on its slot until it is tried again or rejected;
  // its tile's Reject stands beside the text, so the text names the retry.
  const QString step = resolve == Resolve::Rescan ? tr("rescan the board") : tr("press Retry");
  switch (outcome.result) {
    case DownloadResult::Sent:
      if (outcome.OnRecord()) return {};
      return tr("Sent, but the board is not on record: call the line's supervisor");
    case DownloadResult::NoProgrammer:
      return tr("The programmer is not answering: check its USB cable, then %1").arg(step);
    // The port knows only that the writes stopped going out; a pulled cable
    // is what stops them on a line.
    case DownloadResult::WriteFailed:
      return tr("The programmer stopped taking the download: check that it is plugged in, then %1")
          .arg(step);
    case DownloadResult::PortError:
      return tr("The programmer's port cannot be opened: check its USB cable, then %1").arg(step);
    case DownloadResult::Refused:
      return tr("This firmware cannot be sent, nothing was sent: call the line's supervisor");
    case DownloadResult::Interrupted:
      return tr("The round was stopped and the board holds part of the firmware: %1 to send it "
                "again")
          .arg(step);
    case DownloadResult::NotRecorded:
      return tr("The log cannot be written, so nothing was sent: call the line's supervisor");
  }
  return {};
}
