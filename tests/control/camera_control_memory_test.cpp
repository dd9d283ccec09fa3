// Gain, store to memory and factory restore.
#include <gtest/gtest.h>

#include "support/control_fixture.h"
#include "control/control_messages.h"

namespace zelcam::testing {
namespace {

// A typed gain, and whether it should reach the driver.
struct GainCase {
  int32_t typed;
  bool sent;
};

std::ostream& operator<<(std::ostream& out, const GainCase& c) {
  return out << "gain " << c.typed;
}

class ApplyGain : public ControlTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(ApplyGain, SendsOnlyGainsFromZeroTo1023) {
  const GainCase c = GetParam();
  Connect();
  view.typed.gain = c.typed;
  control.OnApplyGain();
  if (c.sent) {
    // The new gain goes into the record and to the camera, but the view is not redrawn.
    EXPECT_EQ(log, (EventLog{"view:busy", "view:read", "Set(1," + std::to_string(c.typed) + ",0)",
                             "view:normal"}))
        << "no refresh after a gain";
    EXPECT_EQ(record().gain, c.typed);
    EXPECT_TRUE(view.messages.empty());
  } else {
    // The range check stops the action before the driver is called. Its box opens after the normal
    // cursor is back, whereas a refusal by the driver shows its box while the cursor is still
    // busy.
    EXPECT_EQ(log, (EventLog{"view:busy", "view:read", "view:normal", "view:message"}));
    EXPECT_EQ(record().gain, 100) << "the record is untouched";
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].find("0 到 1023"), std::string::npos);
  }
}

// 0 and 1023 are the last accepted values at each end; -1 and 1024 are the first ones refused.
INSTANTIATE_TEST_SUITE_P(Bounds, ApplyGain,
                         ::testing::Values(GainCase{0, true}, GainCase{1023, true},
                                           GainCase{512, true}, GainCase{1024, false},
                                           GainCase{-1, false}, GainCase{INT32_MIN, false}));

TEST_F(ControlTest, RefusedGainIsReported) {
  Connect();
  camera.setResults[PARAM_GAIN] = 2;  // anything but 1 is a refusal
  view.typed.gain = 300;
  control.OnApplyGain();
  // The error code is fetched right after the refused call, before another failing call on this
  // thread could replace it.
  EXPECT_EQ(log, (EventLog{"view:busy", "view:read", "Set(1,300,0)", "LastError",
                           "view:message", "view:normal"}));
}

TEST_F(ControlTest, GainWithoutCameraIsOnlyRecorded) {
  view.typed.gain = 300;
  control.OnApplyGain();
  EXPECT_EQ(log, (EventLog{"view:busy", "view:read", "view:normal"}));
  // The typed value is kept in the record even though no Set was sent.
  EXPECT_EQ(record().gain, 300);
}

TEST_F(ControlTest, GainThatIsNotAWholeNumberKeepsThePreviousValue) {
  Connect();
  // An empty optional stands for text that is not a whole number.
  view.typed.gain.reset();
  control.OnApplyGain();
  // The prompt does not end the action: the record's gain of 100 is sent to the camera again.
  EXPECT_EQ(log, (EventLog{"view:busy", "view:read", "view:prompt", "Set(1,100,0)",
                           "view:normal"}));
}

TEST_F(ControlTest, StoreKeepsTheDisplay) {
  Connect();
  control.OnStoreToMemory();
  // The cursor is restored before the redraw, and nothing is read back from the camera.
  EXPECT_EQ(log, (EventLog{"view:busy", "Memorize", "view:normal", "view:refresh"}));
  EXPECT_EQ(view.shown.gain, 100);
  EXPECT_EQ(control.connected(), 1);
}

TEST_F(ControlTest, FailedStoreShowsNotConnectedAndTurnsTheIconRedButKeepsTheHandle) {
  Connect();
  camera.memorizeResult = 0;
  control.OnStoreToMemory();
  // A failed store is reported through the display alone: the driver's last error is not asked for
  // and no box opens.
  EXPECT_EQ(log, (EventLog{"view:busy", "Memorize", "view:rate=-1", "view:icon130",
                           "view:normal", "view:refresh"}));
  EXPECT_EQ(control.connected(), 0);
  EXPECT_EQ(control.typeCode(), 0);
  EXPECT_EQ(view.shown.statusText, MessageText(ControlMessage::NotConnected));
  EXPECT_EQ(view.shown.gain, 0);
  EXPECT_EQ(view.shown.workMode, -1);
  EXPECT_TRUE(view.messages.empty());
  // The action below needs this handle: clearing the connected flag does not close the camera.
  ASSERT_NE(control.cameraHandle(), nullptr);

  // The other buttons still reach the camera.
  log.clear();
  view.typed.gain = 9;
  control.OnApplyGain();
  // Entry 2 follows view:busy and view:read. Sending depends on the handle, not on the connected
  // flag, which is 0 by now.
  EXPECT_EQ(log[2], "Set(1,9,0)");
}

TEST_F(ControlTest, StoreWithoutCameraOnlyShowsTheBusyCursor) {
  control.OnStoreToMemory();
  // Without a camera there is neither a Memorize call nor a redraw.
  EXPECT_EQ(log, (EventLog{"view:busy", "view:normal"}));
}

TEST_F(ControlTest, FactoryRestoreShowsAllFourSettingsFromTheRecord) {
  Connect();
  // Gain 7, work mode 2, 600 exposure lines and frame-rate index 3, each unlike what the connected
  // camera shows, so a stale value would be noticed.
  camera.factory = MakeRecord(7, 2, 600, 3);
  control.OnRestoreFactory();
  // The driver fills the record through the pointer passed with id -2, so no separate Get follows.
  // Only the exposure time needs another call, to turn 600 lines into 2400 microseconds.
  EXPECT_EQ(log, (EventLog{"view:busy", "Set(-2,record,2)", "ExposeTime(600)", "view:rate=3",
                           "view:normal", "view:refresh"}));
  EXPECT_EQ(view.shown.gain, 7);
  EXPECT_EQ(view.shown.exposureUs, 2400);
  EXPECT_EQ(view.shown.workMode, 1);
  EXPECT_EQ(view.frameRate, 3);
  EXPECT_EQ(record().exposureLines, 600);
  EXPECT_EQ(camera.seenSize, 168);
  EXPECT_EQ(control.connected(), 1);
}

TEST_F(ControlTest, RefusedFactoryRestoreIsReportedAndShowsTheRecordAsItStands) {
  Connect();
  camera.setResults[PARAM_FACTORY] = 0;
  control.OnRestoreFactory();
  // After the box the action carries on as if it had succeeded, but with the old record: 250 lines
  // and frame-rate index 2.
  EXPECT_EQ(log, (EventLog{"view:busy", "Set(-2,record,2)", "LastError", "view:message",
                           "ExposeTime(250)", "view:rate=2", "view:normal", "view:refresh"}));
  // The refusal clears the connected flag and type code, yet the settings stay on show and the
  // icon is not changed, unlike after a failed store.
  EXPECT_EQ(control.connected(), 0);
  EXPECT_EQ(control.typeCode(), 0);
  EXPECT_EQ(view.shown.gain, 100);
}

TEST_F(ControlTest, FactoryRestoreWithoutCameraDoesNothing) {
  control.OnRestoreFactory();
  EXPECT_EQ(log, (EventLog{"view:busy", "view:normal"}));
}

// A refusal's box says what the user was doing, then the driver's code in
// decimal and hex (the scripted driver's last error is 0x1234).
struct RefusalCase {
  const char* name;
  // The one id the camera refuses. It need not be the setting the action is named for, since a
  // mode change can also send an exposure.
  int32_t refusedId;
  Action action;
  ControlMessage says;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class DriverErrorBox : public ControlTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DriverErrorBox, SaysWhichSettingFailedAndTheCode) {
  // Leaving this mode for continuous forces the 1500 lines down to that mode's maximum, so
  // OnModeContinuous sends an exposure as well. The clamp case relies on it.
  camera.current = MakeRecord(100, 2, 1500, 2);  // edge trigger, beyond continuous' maximum
  Connect();
  camera.setResults[GetParam().refusedId] = 0;
  view.typed = {1, 5, 2000};
  view.frameRate = 3;
  (control.*GetParam().action)();
  // One refusal must give exactly one box, even when the action sends more than one setting.
  ASSERT_EQ(view.messages.size(), 1u);
  const std::string& text = view.messages[0];
  // A find at position 0 means the text must begin with the action's own message.
  EXPECT_EQ(text.rfind(MessageText(GetParam().says), 0), 0u) << text;
  // 0x1234 is 4096 + 512 + 48 + 4 = 4660.
  EXPECT_NE(text.find("4660"), std::string::npos) << text;
  EXPECT_NE(text.find("0x00001234"), std::string::npos) << text;
}

// The first two cases run the same action and differ only in the refused id, so they show that the
// message follows the setting that failed, not the button pressed.
INSTANTIATE_TEST_SUITE_P(
    Refusals, DriverErrorBox,
    ::testing::Values(
        RefusalCase{"WorkMode", PARAM_WORK_MODE, &CameraControl::OnModeContinuous,
                    ControlMessage::SetWorkModeFailed},
        RefusalCase{"ClampOfAModeChange", PARAM_EXPOSURE, &CameraControl::OnModeContinuous,
                    ControlMessage::SetExposureFailed},
        RefusalCase{"Exposure", PARAM_EXPOSURE, &CameraControl::OnApplyExposure,
                    ControlMessage::SetExposureFailed},
        RefusalCase{"FrameRate", PARAM_FRAME_RATE, &CameraControl::OnSelchangeFrameRate,
                    ControlMessage::SetFrameRateFailed},
        RefusalCase{"Gain", PARAM_GAIN, &CameraControl::OnApplyGain, ControlMessage::SetGainFailed},
        RefusalCase{"FactoryRestore", PARAM_FACTORY, &CameraControl::OnRestoreFactory,
                    ControlMessage::RestoreFactoryFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// The hex form is the 32-bit pattern of the code: -2 is 4294967296 - 2, or 0xFFFFFFFE. The decimal
// form keeps its sign.
TEST(DriverErrorText, ShowsANegativeCodeInDecimalAndHex) {
  const std::string text = DriverErrorText(ControlMessage::SetGainFailed, -2);
  EXPECT_NE(text.find("-2"), std::string::npos) << text;
  EXPECT_NE(text.find("0xFFFFFFFE"), std::string::npos) << text;
}

}  // namespace
}  // namespace zelcam::testing
