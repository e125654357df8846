/*
 * Turns a download's result into the program's exit status. WriteFailed and Interrupted both leave
 * the switch and share kExitWriteFailed, so an interrupted download exits with 4.
 */
#include "control/ExitStatus.h"

int ExitStatusOf(DownloadResult result) {
  switch (result) {
    case DownloadResult::Sent:
      return kExitOk;
    case DownloadResult::NoProgrammer:
    case DownloadResult::PortError:
      return kExitNoProgrammer;
    case DownloadResult::Refused:
      return kExitRefused;
    case DownloadResult::NotRecorded:
      return kExitLog;
    case DownloadResult::WriteFailed:
    case DownloadResult::Interrupted:
      break;
  }
  return kExitWriteFailed;
}
