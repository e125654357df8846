#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "control/DownloadObserver.h"
#include "control/ImageRead.h"
#include "control/WindowOperations.h"
#include "control/WriteFailureDetails.h"
#include "prepare/DownloadPlan.h"
#include "prepare/ProgrammerProfile.h"

class Generico;
class PortDiscovery;
class SerialLink;
class WindowOperations;

// Values of DownloadStep. No other value is ever stored; a tick that finds
// another one does nothing.
namespace step {
inline constexpr int ProbePort = 0;      // open the next listed port and send "V"
inline constexpr int AwaitIdentity = 1;  // read and check the reply to "V"
// Rest; while a download runs, the planned writes of each tick, the default
// rows first.
inline constexpr int SendDefaultRow = 2;
}  // namespace step

inline constexpr Rgb kDarkRed{150, 0, 0};
inline constexpr Rgb kGreen{0, 150, 0};

// The texts of the boxes that end a load or a download. They are for the
// operator: front ends learn the outcome from the observer's events.
inline constexpr const char* kDownloadFinished = "Download terminato";
inline constexpr const char* kWriteFailed =
    "Scaricamento interrotto: errore di scrittura sulla porta";
inline constexpr const char* kDownloadRefused =
    "Scaricamento non possibile: aree dell'immagine non consecutive";
inline constexpr const char* kDownloadEmpty =
    "Scaricamento non possibile: l'immagine non contiene dati";
inline constexpr const char* kReadFailed = "errore lettura";

// The box that refuses a download of these areas before anything is sent:
// nothing to send, or an absent area before a present one. None when the
// image can be downloaded.
std::optional<Message> DownloadRefusal(std::span<const MemoryArea, kAreaCount> areas,
                                       Wording words = InEnglish);

enum class StartOutcome {
  Started,
  Refused,  // the image cannot be downloaded; nothing was sent
  Failed,   // FrameB, the first write, failed; the download is stopped
};

// The download state machine and the operator's commands on it, for the
// programmer its profile describes. It finds the programmer by sending the
// identification command on each listed port in turn, then, once a file is
// loaded and a download requested, walks the download's plan: each tick of
// tmrCheckConnection sends the writes the plan puts in it. The device never
// answers during a download: the order of the writes is the protocol.
//
// The window and the command-line front end call the same operations; the
// controller reaches them only through WindowOperations and SerialLink.
class DownloadController {
 public:
  DownloadController(Generico& generico, SerialLink& link, WindowOperations& window,
                     const ProgrammerProfile& profile = kQz20Programmer);

  // One tick of tmrCheckConnection: exactly one step. A tick that comes while
  // another is still running (a box raised by a tick spins the event loop)
  // does nothing.
  void Tick();

  // The window's commands.
  void Load();  // window load: frames, default tables, label
  // "Connessione Hardware": a new search of every port, also after a failed
  // write closed the port.
  void Connect(PortDiscovery& discovery);
  void ListPorts(PortDiscovery& discovery);               // appends COMn for each port that exists
  ImageReadResult OpenFile(const std::string& fileName);  // File > Open with a chosen file
  // The same with the file already read (a station reads its file once).
  ImageReadResult OpenImage(const std::string& fileName, ImageFileLoad load);
  void SelectTarget(int target);  // an option button: FrameB and the table
  StartOutcome StartDownload();   // "Esegui Scaricamento"
  void BlinkTick();               // TimerlblAttendere
  void Exit();                    // "EXIT"

  // Stops a running download at once (the operator interrupted it): timers
  // stopped, nothing more sent, the observers told. The port stays open.
  void Interrupt(const std::string& reason);
  // Told when the search ends and when each download starts and ends, in the
  // order they were added.
  void AddObserver(DownloadObserver* observer) { observers_.push_back(observer); }
  const SerialLink& Link() const { return link_; }
  const ProgrammerProfile& Profile() const { return profile_; }

  // Puts the machine where identification leaves it, on a port already open;
  // for a dry run that starts from an identified programmer.
  void AssumeIdentified(const std::string& portPath);

  bool DownloadRunning() const { return DownloadRequested; }
  // Writes of the running (or last) download: done so far, and in all.
  std::int64_t WritesDone() const { return writesDone_; }
  std::int64_t WritesPlanned() const { return writesPlanned_; }

  // The window's variables of the state machine.
  std::string PortSettings;
  std::string PortPath;
  int DownloadStep = step::ProbePort;
  int NextPortIndex = 0;              // only grows during a search: a port is never tried twice
  std::vector<std::string> LstPorts;  // the ports found ("COM3"), in the order they are tried
  std::string ImageFileName;
  bool BlinkPhase = false;
  std::int32_t SelectedTarget = 0;  // the profile's target step x TargetId
  bool DownloadRequested = false;

 private:
  void ProbePort();
  void AwaitIdentity();
  void DownloadTick();
  void FinishDownload();
  void EnterIdentifiedState();

  // How the port in use reads in a message: "/dev/ttyUSB0 (COM1)".
  std::string PortName() const;
  // Sends the planned writes of the download's current tick; false when one
  // failed, which has stopped the download.
  bool SendWritesOfTick();
  // Counts one download write; a short or failed one stops the download.
  bool Written(std::size_t written, std::size_t expected, const PlannedWrite& write);
  void ShowProgress();
  void StopDownload();
  // Tells the observers how the download ended.
  void EndDownload(DownloadOutcome outcome);
  // The search for the programmer ended without it: the observers are told
  // why, and the window unloads.
  void EndSearch(EndReason reason, DownloadOutcome failure);
  // Stops the download, closes the port and shows what became of `write`.
  void ReportWriteFailure(const FailedWrite& write);
  // The port is closed: the operator connects again with "Connessione Hardware".
  void Disconnect();

  Generico& generico_;
  SerialLink& link_;
  WindowOperations& window_;
  const ProgrammerProfile& profile_;
  bool inTick_ = false;
  bool unloaded_ = false;
  DownloadPlan plan_;          // of the running (or last) download
  std::size_t nextWrite_ = 0;  // in the plan
  std::int64_t tick_ = 0;      // of the download: 0 is the start command's
  std::int64_t writesPlanned_ = 0;
  std::int64_t writesDone_ = 0;
  FailedWrite lastWrite_;     // the last write that went out whole
  PlannedWrite lastPlanned_;  // and which of the plan it was, named only when it fails
  std::vector<DownloadObserver*> observers_;
  std::int64_t bytesAtStart_ = 0;
  std::chrono::steady_clock::time_point startedAt_{};
  int progressShown_ = 0;
};
