// A camera control wired to a scripted camera and a recording window, so a
// test reads: the camera answers X, the user does Y, the driver and the
// window see Z.
#ifndef ZELCAM_TESTS_CONTROL_FIXTURE_H
#define ZELCAM_TESTS_CONTROL_FIXTURE_H

#include <gtest/gtest.h>

#include "control/camera_control.h"
#include "support/recording_view.h"
#include "support/scripted_camera.h"

namespace zelcam::testing {

// The pieces, wired together.
struct ControlHarness {
  explicit ControlHarness(Allocator allocate = &std::malloc)
      : control{driver, view, display, allocate} {}

  EventLog log;
  ScriptedCamera camera{log};
  LoaderLog loaderLog;
  CameraDriver driver{camera.MakeLoader(loaderLog), "scripted"};
  DisplayValues display;
  RecordingView view{log, display};
  CameraControl control;
};

class ControlTest : public ::testing::Test, protected ControlHarness {
 protected:
  void SetUp() override { ASSERT_TRUE(control.Start()); }

  // Opens the camera on port and forgets the events of doing so.
  void Connect(const char* port = "COM1") {
    view.port = {0, port};
    control.OnSelchangePort();
    ASSERT_NE(control.cameraHandle(), nullptr);
    log.clear();
  }
  const CameraParamBlock& record() const { return *control.paramBlock(); }
};

using Action = void (CameraControl::*)();

struct NamedAction {
  const char* name;
  Action action;
};

// Prints by name, so parameterised test names stay the same between builds.
inline std::ostream& operator<<(std::ostream& out, const NamedAction& a) { return out << a.name; }

inline const NamedAction kAllActions[] = {
    {"OnSelchangePort", &CameraControl::OnSelchangePort},
    {"OnCloseCamera", &CameraControl::OnCloseCamera},
    {"OnModeContinuous", &CameraControl::OnModeContinuous},
    {"OnModeEdgeTrigger", &CameraControl::OnModeEdgeTrigger},
    {"OnApplyExposure", &CameraControl::OnApplyExposure},
    {"OnSelchangeFrameRate", &CameraControl::OnSelchangeFrameRate},
    {"OnApplyGain", &CameraControl::OnApplyGain},
    {"OnStoreToMemory", &CameraControl::OnStoreToMemory},
    {"OnRestoreFactory", &CameraControl::OnRestoreFactory},
};

}  // namespace zelcam::testing

#endif
