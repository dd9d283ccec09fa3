// The camera control's window, for a terminal: the "user" is the command
// line, so the values are "typed" by the tool before each action. The boxes
// an action would show are not: the tool says in its own words what
// happened, from the control's results.
#ifndef ZELCAM_CTL_CONSOLE_VIEW_H
#define ZELCAM_CTL_CONSOLE_VIEW_H

#include "control/control_view.h"
#include "control/display_values.h"
#include "driver/zelcamera_params.h"

namespace zelcam::ctl {

class ConsoleView final : public ControlView {
 public:
  explicit ConsoleView(DisplayValues& display) : display_(display) {}

  // What the next ReadFields copies into the display values.
  DisplayValues typed;
  PortSelection port;
  int frameRate = -1;  // the frame-rate "list"'s selection

  PortSelection SelectedPort() override { return port; }
  int FrameRateSelection() override { return frameRate; }
  void SetFrameRateSelection(int index) override {
    frameRate = index >= 0 && index < ZELCAM_FRAME_RATE_COUNT ? index : -1;
  }
  void ShowStatusIcon(StatusIcon) override {}
  bool ReadFields() override {
    display_.workMode = typed.workMode;
    display_.gain = typed.gain;
    display_.exposureUs = typed.exposureUs;
    return true;
  }
  void Refresh() override {}
  void ShowBusyCursor() override {}
  void ShowNormalCursor() override {}
  void ShowMessage(const std::string&) override {}

 private:
  DisplayValues& display_;
};

}  // namespace zelcam::ctl

#endif
