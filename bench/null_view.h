// A window that does nothing, so only the control's own work is measured.
#ifndef ZELCAM_BENCH_NULL_VIEW_H
#define ZELCAM_BENCH_NULL_VIEW_H

#include "control/control_view.h"
#include "control/display_values.h"

namespace zelcam::bench {

class NullView final : public ControlView {
 public:
  explicit NullView(DisplayValues& display) : display_(display) {}
  // What the user "typed": copied in by ReadFields.
  DisplayValues typed;
  int frameRate = 2;
  PortSelection port{0, "COM1"};

  PortSelection SelectedPort() override { return port; }
  int FrameRateSelection() override { return frameRate; }
  void SetFrameRateSelection(int) override {}
  void ShowStatusIcon(StatusIcon) override {}
  bool ReadFields() override {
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

}  // namespace zelcam::bench

#endif
