#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kApplicationTitle = "Vaduviruzuvir Modem QZ20";

enum class MessageIcon { None, Exclamation };

// A modal box with one OK button. The text is the system's own and stays as
// it is; anything the operator needs beyond it goes in the details, which a
// window shows as the box's informative text.
struct Message {
  enum class Details {
    Paragraphs,  // lines of prose: a window wraps them to its width
    Entries,     // one entry per line: a window keeps each entry on one line
  };

  std::string text;
  std::string details;
  MessageIcon icon = MessageIcon::None;
  Details layout = Details::Paragraphs;

  // The box in one line, as a reason on record: "text: details".
  std::string InOneLine() const { return details.empty() ? text : text + ": " + details; }
};

// "Attendere prego" is shown for one interval of TimerlblAttendere, hidden the next.
inline constexpr int kBlinkInterval = 500;

enum class WindowTimer {
  CheckConnection,  // tmrCheckConnection: one step of the download per tick
  BlinkAttendere,   // TimerlblAttendere: blinks "Attendere prego"
};

// The controls whose enabled state the core switches.
enum class WindowControl {
  ConnectButton,  // cmdConnessioneDispositivo, "Connessione Hardware"
  StartButton,    // cmdEseguiScaricamento, "Esegui Scaricamento"
  FileMenu,       // mnuFile
  TargetOptions,  // the eight target option buttons
};

struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// Why the window was unloaded, which ends the program.
enum class EndReason {
  Exit,                 // "EXIT" or the close box
  PortNotAvailable,     // a listed port could not be opened or configured
  IdentifyWriteFailed,  // "V" could not be written
  NoDevice,             // no listed port answered as the programmer
};

// What the loader and the download state machine need of the window. The Qt
// window implements it; so do the command-line front end and the tests.
class WindowOperations {
 public:
  virtual ~WindowOperations() = default;

  // Returns when the operator has closed the box.
  virtual void ShowMessage(const Message& message) = 0;
  virtual void SetTimerEnabled(WindowTimer timer, bool enabled) = 0;
  virtual void SetTimerInterval(WindowTimer timer, int milliseconds) = 0;
  virtual void SetEnabled(WindowControl control, bool enabled) = 0;
  // lblConnessione
  virtual void SetConnectionLabel(const std::string& caption, Rgb colour) = 0;
  // lblAttendere, "Attendere prego"
  virtual void SetAttendereVisible(bool visible) = 0;
  // PrgBarScaricamento, 0 to 100
  virtual void SetProgress(int percent) = 0;

  // LstPorts, the hidden list of the ports found ("COM3"), in the order the
  // search tries them. The state machine keeps the list; a window may show it.
  virtual void ShowPorts(const std::vector<std::string>& /*ports*/) {}

  // Closes the window, which closes the port and ends the program.
  virtual void Unload(EndReason reason) = 0;
};

// Lets the ticks of the download state machine run again after a load.
inline void Inizializza_trasmissione(WindowOperations& window) {
  window.SetTimerEnabled(WindowTimer::CheckConnection, true);
}
