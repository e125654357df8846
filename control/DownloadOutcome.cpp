/*
 * Gives each download result its fixed word for the log and machine-readable output. NotRecorded
 * breaks out of the switch and gets "log_failed", as does any value the switch does not name.
 */
#include "control/DownloadOutcome.h"

const char* ResultWord(DownloadResult result) {
  switch (result) {
    case DownloadResult::Sent:
      return "sent";
    case DownloadResult::WriteFailed:
      return "write_failed";
    case DownloadResult::NoProgrammer:
      return "no_programmer";
    case DownloadResult::PortError:
      return "port_error";
    case DownloadResult::Refused:
      return "refused";
    case DownloadResult::Interrupted:
      return "interrupted";
    case DownloadResult::NotRecorded:
      break;
  }
  return "log_failed";
}
