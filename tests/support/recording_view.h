// A ControlView that writes what the control asks of the window into the
// same event log as the scripted camera, and plays a user's typing.
#ifndef ZELCAM_TESTS_RECORDING_VIEW_H
#define ZELCAM_TESTS_RECORDING_VIEW_H

#include <optional>
#include <string>
#include <vector>

#include "control/control_view.h"
#include "control/display_values.h"
#include "support/scripted_camera.h"

namespace zelcam::testing {

class RecordingView final : public ControlView {
 public:
  RecordingView(EventLog& log, DisplayValues& display) : log_(log), display_(display) {}

  // What the user has in the controls. An empty optional is text that is
  // not a whole number: the copy stops there.
  struct Typed {
    int32_t workMode = -1;
    std::optional<int32_t> gain = 0;
    std::optional<int32_t> exposureUs = 0;
  } typed;
  PortSelection port{0, "COM1"};
  int frameRate = -1;         // the list's selection
  DisplayValues shown;        // the controls after the last refresh
  std::vector<std::string> messages;

  PortSelection SelectedPort() override {
    log_.push_back("view:port?");
    return port;
  }
  int FrameRateSelection() override {
    log_.push_back("view:rate?");
    return frameRate;
  }
  void SetFrameRateSelection(int index) override {
    log_.push_back("view:rate=" + std::to_string(index));
    frameRate = (index >= 0 && index < 8) ? index : -1;
  }
  void ShowStatusIcon(StatusIcon icon) override {
    log_.push_back("view:icon" + std::to_string(static_cast<int>(icon)));
  }
  bool ReadFields() override {
    log_.push_back("view:read");
    display_.workMode = typed.workMode;
    if (!typed.gain) return Prompt();
    display_.gain = *typed.gain;
    if (!typed.exposureUs) return Prompt();
    display_.exposureUs = *typed.exposureUs;
    return true;
  }
  void Refresh() override {
    log_.push_back("view:refresh");
    shown = display_;
  }
  void ShowBusyCursor() override { log_.push_back("view:busy"); }
  void ShowNormalCursor() override { log_.push_back("view:normal"); }
  void ShowMessage(const std::string& text) override {
    log_.push_back("view:message");
    messages.push_back(text);
  }

 private:
  bool Prompt() {
    log_.push_back("view:prompt");
    return false;
  }
  EventLog& log_;
  DisplayValues& display_;
};

}  // namespace zelcam::testing

#endif
