// The panel's camera control, unchanged, against the stand-in driver and the
// emulator: one bench session from port choice to close.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "control/camera_control.h"
#include "support/build_tree.h"
#include "support/emulator_process.h"
#include "support/recording_view.h"

namespace zelcam::testing {
namespace {

TEST(PanelOverEmulator, WholeSession) {
  TemporaryFolder folder;
  setenv("ZELCAM_COM1", (folder / "com1").c_str(), 1);
  EmulatorProcess emulator;
  ASSERT_TRUE(emulator.Start({"--camera", "COM1=ZC-L2048", "--link", "COM1=" + (folder / "com1"),
                              "--state-dir", folder.path()}));
  EventLog log;
  CameraDriver driver(MakePlatformLibraryLoader(), zelcam::testing::build_tree::kStandinLibrary);
  DisplayValues display;
  RecordingView view(log, display);
  CameraControl control(driver, view, display);
  ASSERT_TRUE(control.Start());

  view.port = {0, "COM1"};
  control.OnSelchangePort();
  EXPECT_EQ(view.shown.statusText, "ZC-L2048");
  EXPECT_EQ(view.shown.gain, 64);
  EXPECT_EQ(view.shown.exposureUs, 20000);
  EXPECT_EQ(view.shown.workMode, 0);
  EXPECT_EQ(view.frameRate, 2);
  EXPECT_EQ(control.connected(), 1);

  control.OnModeEdgeTrigger();
  view.typed = {1, 64, 200000};  // beyond edge trigger's 5000 lines
  control.OnApplyExposure();
  EXPECT_EQ(view.shown.exposureUs, 100000);

  control.OnModeContinuous();  // 30 fps allows 1616 lines
  EXPECT_EQ(view.shown.exposureUs, 32320);
  EXPECT_EQ(control.paramBlock()->exposureLines, 1616);

  view.typed = {0, 700, 32320};
  control.OnApplyGain();
  control.OnStoreToMemory();
  EXPECT_EQ(control.connected(), 1);
  control.OnRestoreFactory();
  EXPECT_EQ(view.shown.gain, 64);
  EXPECT_EQ(view.shown.exposureUs, 20000);

  // The store reached the camera's memory: a restarted camera comes up with it.
  control.OnCloseCamera();
  EXPECT_FALSE(driver.isLoaded());
  emulator.Stop();
  ASSERT_TRUE(emulator.Start({"--camera", "COM1=ZC-L2048", "--link", "COM1=" + (folder / "com1"),
                              "--state-dir", folder.path()}));
  control.OnSelchangePort();
  EXPECT_EQ(view.shown.gain, 700);
  EXPECT_EQ(view.shown.exposureUs, 32320);
  EXPECT_TRUE(view.messages.empty()) << view.messages.front();
}

}  // namespace
}  // namespace zelcam::testing
