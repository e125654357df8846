#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "control/WindowOperations.h"
#include "prepare/ProgrammerProfile.h"

// A window without a screen: it keeps what it was asked to show and the state
// of its controls and timers, for the command-line front end and the tests.
class HeadlessWindow : public WindowOperations {
 public:
  struct TimerState {
    bool enabled = false;
    int interval = 0;
  };

  void ShowMessage(const Message& message) override;
  void SetTimerEnabled(WindowTimer timer, bool enabled) override { Timer(timer).enabled = enabled; }
  void SetTimerInterval(WindowTimer timer, int milliseconds) override {
    Timer(timer).interval = milliseconds;
  }
  void SetEnabled(WindowControl control, bool enabled) override {
    this->enabled[control] = enabled;
    if (onEnabled) onEnabled(control, enabled);
  }
  void SetConnectionLabel(const std::string& caption, Rgb colour) override {
    connectionCaption = caption;
    connectionColour = colour;
  }
  void SetAttendereVisible(bool visible) override { attendereVisible = visible; }
  void SetProgress(int percent) override {
    progress = percent;
    if (onProgress) onProgress(percent);
  }
  void ShowPorts(const std::vector<std::string>& found) override { ports = found; }
  void Unload(EndReason reason) override;

  TimerState& Timer(WindowTimer timer) {
    return timer == WindowTimer::CheckConnection ? checkConnection : blinkAttendere;
  }
  bool IsEnabled(WindowControl control) const;

  // Called for each message as it is shown (the box is then taken as closed).
  std::function<void(const Message&)> onMessage;
  // Called when the window is unloaded.
  std::function<void(EndReason)> onUnload;
  // Called when a control is switched, and when the progress moves.
  std::function<void(WindowControl, bool)> onEnabled;
  std::function<void(int)> onProgress;

  std::vector<Message> messages;
  TimerState checkConnection{false, kQz20Programmer.probeIntervalMs};
  TimerState blinkAttendere{false, kBlinkInterval};
  std::map<WindowControl, bool> enabled{{WindowControl::ConnectButton, true},
                                        {WindowControl::StartButton, false},
                                        {WindowControl::FileMenu, false},
                                        {WindowControl::TargetOptions, false}};
  std::string connectionCaption = "Dispositivo Hardware Disconnesso";
  Rgb connectionColour{0, 0, 0};
  bool attendereVisible = false;
  int progress = 0;
  std::vector<std::string> ports;
  std::optional<EndReason> unloaded;
};
