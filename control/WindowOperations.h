#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kApplicationTitle = "Vaduviruzuvir Modem QZ20";

enum class MessageIcon { None, Exclamation };

// A modal box with one OK button. The text is the system's own and stays as
// it is; anything the operator needs beyond it goes in the details, which a
// window shows as the box's informative text.
struct Message {
  std::string text;
  std::string details;
  MessageIcon icon = MessageIcon::None;
};

enum class WindowTimer {
  CheckConnection,  // tmrCheckConnection: one step of the download per tick
  BlinkAttendere,   // TimerlblAttendere: blinks "Attendere prego"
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
};

// Lets the ticks of the download state machine run again after a load.
inline void Inizializza_trasmissione(WindowOperations& window) {
  window.SetTimerEnabled(WindowTimer::CheckConnection, true);
}
