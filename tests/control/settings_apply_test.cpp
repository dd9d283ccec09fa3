// A settings file's values applied through the camera control: the
// actions' rules in the fewest driver calls, and a report that says of each
// value what the camera took, read back where the driver's answer leaves it
// open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "control/settings_apply.h"
#include "support/control_fixture.h"

namespace zelcam::testing {
namespace {

class SettingsApply : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    camera.keepsSets = true;  // a camera that holds what it is set to
  }
  // Opened without its settings read, as zelcam-ctl's load opens it.
  void OpenForLoad() {
    view.port = {0, "COM1"};
    control.OpenWithoutReading();
    ASSERT_NE(control.cameraHandle(), nullptr);
    log.clear();
  }
  SettingsApplyReport Apply(CameraSettings settings) { return control.ApplySettings(settings); }
  static SettingOutcome Outcome(const SettingsApplyReport& report, Setting setting) {
    return report.Find(setting)->outcome;
  }
};

TEST_F(SettingsApply, SendsModeRateExposureAndGainWithOneRangeRead) {
  OpenForLoad();
  const SettingsApplyReport report = Apply({1, 3, 2000, 300});
  EXPECT_EQ(log, (EventLog{"view:busy", "Set(2,2,0)", "Set(14,3,0)", "Range", "ExposeLine(2000)",
                           "Set(9,500,0)", "ExposeTime(500)", "Set(1,300,0)", "ExposeTime(500)",
                           "view:rate=3", "view:normal", "view:refresh"}));
  EXPECT_TRUE(report.Complete());
  for (const SettingReport& setting : report.settings) {
    EXPECT_EQ(setting.outcome, SettingOutcome::Applied);
    EXPECT_FALSE(setting.failureReported);
  }
  EXPECT_EQ(report.Find(Setting::Exposure)->held, 2000);
  EXPECT_TRUE(report.rangeKnown);
  EXPECT_EQ(report.maxLines, 1000);
  // The record and the window follow what the camera took.
  EXPECT_EQ(record().workMode, 2);
  EXPECT_EQ(record().frameRateIndex, 3);
  EXPECT_EQ(record().exposureLines, 500);
  EXPECT_EQ(record().gain, 300);
  EXPECT_EQ(view.shown.workMode, 1);
  EXPECT_EQ(view.shown.gain, 300);
  EXPECT_EQ(view.shown.exposureUs, 2000);
  EXPECT_TRUE(view.messages.empty()) << "the report says it all";
}

// Exposures as the exposure action keeps them: whole lines, inside the
// range for the new mode and rate (10 to 1000 lines of 4 us here).
TEST_F(SettingsApply, KeepsTheExposureInWholeLinesInsideTheRange) {
  const struct {
    int32_t asked, heldUs;
    SettingOutcome outcome;
  } cases[] = {{4000, 4000, SettingOutcome::Applied},  {4002, 4000, SettingOutcome::Rounded},
               {99999, 4000, SettingOutcome::Clamped}, {0, 40, SettingOutcome::Clamped},
               {40, 40, SettingOutcome::Applied},      {39, 40, SettingOutcome::Clamped}};
  for (const auto& c : cases) {
    OpenForLoad();
    const SettingsApplyReport report = Apply({0, 2, c.asked, 5});
    EXPECT_EQ(Outcome(report, Setting::Exposure), c.outcome) << c.asked;
    EXPECT_EQ(report.Find(Setting::Exposure)->held, c.heldUs) << c.asked;
    EXPECT_EQ(Outcome(report, Setting::Gain), SettingOutcome::Applied) << c.asked;
    EXPECT_TRUE(report.Complete()) << c.asked;
  }
}

// A reply lost after the camera took the value looks like a refusal to
// the driver; read back, the camera holds it: applied, the driver's word
// noted, and the settings after it still sent.
TEST_F(SettingsApply, AFailureTheCameraReadBackDeniesIsNoRefusal) {
  camera.lostReplies = {ZELCAM_PARAM_FRAME_RATE};
  camera.lastError = 5;
  OpenForLoad();
  const SettingsApplyReport report = Apply({0, 4, 2000, 300});
  const SettingReport& rate = *report.Find(Setting::Rate);
  EXPECT_EQ(rate.outcome, SettingOutcome::Applied);
  EXPECT_TRUE(rate.failureReported);
  EXPECT_EQ(rate.driverError, 5);
  EXPECT_EQ(rate.held, 4);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Get(-1,record,0)"), 1) << "read back once";
  EXPECT_TRUE(report.Complete());
  EXPECT_EQ(camera.current.gain, 300);
}

TEST_F(SettingsApply, ARefusalReadBackStopsTheSettingsAfterIt) {
  camera.setResults[ZELCAM_PARAM_EXPOSURE] = 0;
  camera.lastError = 9;
  OpenForLoad();
  const SettingsApplyReport report = Apply({0, 2, 2000, 300});
  EXPECT_EQ(Outcome(report, Setting::Mode), SettingOutcome::Applied);
  EXPECT_EQ(Outcome(report, Setting::Rate), SettingOutcome::Applied);
  const SettingReport& exposure = *report.Find(Setting::Exposure);
  EXPECT_EQ(exposure.outcome, SettingOutcome::Refused);
  EXPECT_EQ(exposure.driverError, 9);
  EXPECT_EQ(exposure.held, 1000) << "the camera's own 250 lines";
  EXPECT_EQ(Outcome(report, Setting::Gain), SettingOutcome::NotSent);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Set(1,300,0)"), 0);
  EXPECT_FALSE(report.Complete());
  EXPECT_FALSE(report.AnyUnknown());
  EXPECT_EQ(record().exposureLines, 250) << "the record holds what the camera does";
}

// The driver reports a failure and the camera cannot be read back (it
// stopped answering right after the request): whether it took the value
// is not known, and nothing more is sent.
TEST_F(SettingsApply, AFailureThatCannotBeReadBackIsUnknown) {
  camera.lostReplies = {ZELCAM_PARAM_WORK_MODE};
  camera.getAllResult = 0;
  OpenForLoad();
  const SettingsApplyReport report = Apply({1, 2, 2000, 300});
  EXPECT_EQ(Outcome(report, Setting::Mode), SettingOutcome::Unknown);
  for (const Setting later : {Setting::Rate, Setting::Exposure, Setting::Gain})
    EXPECT_EQ(Outcome(report, later), SettingOutcome::NotSent);
  EXPECT_TRUE(report.AnyUnknown());
  EXPECT_EQ(std::count(log.begin(), log.end(), "Set(14,2,0)"), 0);
}

// As in the exposure action: without the range no exposure is sent; the
// gain, which no range bounds, still is.
TEST_F(SettingsApply, WithoutTheRangeNoExposureIsSent) {
  camera.rangeResult = 0;
  camera.lastError = 6;
  OpenForLoad();
  const SettingsApplyReport report = Apply({0, 2, 2000, 300});
  EXPECT_EQ(Outcome(report, Setting::Exposure), SettingOutcome::NotSent);
  EXPECT_EQ(Outcome(report, Setting::Gain), SettingOutcome::Applied);
  EXPECT_FALSE(report.rangeKnown);
  EXPECT_EQ(report.rangeError, 6);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("Set(9,", 0) == 0; }), 0);
  EXPECT_FALSE(report.Complete());
}

// The same success rule as the actions: any result but 0 is a good read.
TEST_F(SettingsApply, ARangeReadWithAnyResultButZeroIsTrusted) {
  camera.rangeResult = 2;
  OpenForLoad();
  EXPECT_TRUE(Apply({0, 2, 2000, 300}).Complete());
}

// The gain action's bounds: both ends are sent, nothing past them.
TEST_F(SettingsApply, TheGainIsSentFromItsLowestToItsHighestOnly) {
  const struct {
    int32_t gain;
    SettingOutcome outcome;
  } cases[] = {{kGainMin, SettingOutcome::Applied},
               {kGainMax, SettingOutcome::Applied},
               {kGainMin - 1, SettingOutcome::NotSent},
               {kGainMax + 1, SettingOutcome::NotSent}};
  for (const auto& c : cases) {
    OpenForLoad();
    const SettingsApplyReport report = Apply({0, 2, 2000, c.gain});
    EXPECT_EQ(Outcome(report, Setting::Gain), c.outcome) << c.gain;
    const bool sent = c.outcome == SettingOutcome::Applied;
    EXPECT_EQ(std::count(log.begin(), log.end(), "Set(1," + std::to_string(c.gain) + ",0)"), sent ? 1 : 0)
        << c.gain;
    EXPECT_EQ(report.Complete(), sent) << c.gain;
  }
}

TEST_F(SettingsApply, WithoutACameraNothingIsSent) {
  const SettingsApplyReport report = Apply({0, 2, 2000, 300});
  for (const SettingReport& setting : report.settings) EXPECT_EQ(setting.outcome, SettingOutcome::NotSent);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("Set(", 0) == 0; }), 0);
}

// The operations for callers other than the window's events.
TEST_F(ControlTest, OpeningWithoutReadingAsksOnlyForTypeAndVersion) {
  view.port = {1, "COM2"};
  control.OpenWithoutReading();
  EXPECT_EQ(log, (EventLog{"view:busy", "view:port?", "Open(COM2,typeCode=-1)", "view:icon131",
                           "view:rate=-1", "TypeCode", "VerCode(null)", "view:refresh", "view:normal"}));
  EXPECT_EQ(control.typeName(), "ZC-1000");
  EXPECT_EQ(control.versionCode(), 3);
  EXPECT_EQ(control.connected(), 1);
  EXPECT_TRUE(control.lastResults().open.succeeded());
  EXPECT_FALSE(control.lastResults().fullRead.made());
}

// A driver without an entry fails the entry's read, as its 0 would: its
// zeros are never the camera's values.
TEST_F(ControlTest, AReadTheDriverLacksTheEntryForFails) {
  camera.missingEntries = {"zelCamGetConfigParam", "zelCamGetTypeCode", "zelCamGetVerCode"};
  Connect();
  control.OnSelchangePort();
  EXPECT_TRUE(control.lastResults().open.succeeded());
  EXPECT_TRUE(control.lastResults().fullRead.failed());
  EXPECT_TRUE(control.lastResults().typeRead.failed());
  EXPECT_TRUE(control.lastResults().versionRead.failed());
  EXPECT_FALSE(control.ReadBack());
}

TEST_F(ControlTest, AReadBackThatFailsLeavesTheRecordAndTheDisplay) {
  Connect();
  camera.current = MakeRecord(7, 2, 100, 5);
  camera.getAllResult = 0;
  EXPECT_FALSE(control.ReadBack());
  EXPECT_TRUE(control.lastResults().fullRead.failed());
  EXPECT_EQ(record().gain, 100);
  EXPECT_EQ(record().driverWords20[0], 0x5a5a);
  camera.getAllResult = 1;
  EXPECT_TRUE(control.ReadBack());
  EXPECT_EQ(record().gain, 7);
  EXPECT_EQ(view.shown.gain, 7);
  EXPECT_EQ(view.frameRate, 5);
}

// The range is read once for a work mode and frame rate; a change of
// either, sent or only tried, reads it again.
TEST_F(ControlTest, TheRangeIsReadAgainOnlyAfterAModeOrRateChange) {
  Connect();
  int32_t low = 0, high = 0;
  const auto ranges = [&] { return std::count(log.begin(), log.end(), "Range"); };
  ASSERT_TRUE(control.ExposureRange(low, high));
  ASSERT_TRUE(control.ExposureRange(low, high));
  EXPECT_EQ(ranges(), 1);
  EXPECT_EQ(high, 1000);
  view.typed.gain = 5;
  control.OnApplyGain();
  ASSERT_TRUE(control.ExposureRange(low, high));
  EXPECT_EQ(ranges(), 1) << "a gain bounds no exposure";
  camera.setResults[ZELCAM_PARAM_FRAME_RATE] = 0;
  camera.maxLines = 600;
  view.frameRate = 4;
  control.OnSelchangeFrameRate();  // refused, and the range read again
  ASSERT_TRUE(control.ExposureRange(low, high));
  EXPECT_EQ(high, 600);
  camera.setResults.clear();
  camera.maxLines = 650;
  control.OnModeEdgeTrigger();  // reads it again
  camera.maxLines = 700;
  ASSERT_TRUE(control.ExposureRange(low, high));
  EXPECT_EQ(high, 650) << "as the mode change read it";
  EXPECT_EQ(ranges(), 3);
  // A refused work mode reads no range, but its reply may have been lost
  // after the camera changed: the range is read again.
  camera.setResults[ZELCAM_PARAM_WORK_MODE] = 0;
  control.OnModeContinuous();
  camera.maxLines = 800;
  ASSERT_TRUE(control.ExposureRange(low, high));
  EXPECT_EQ(high, 800);
  EXPECT_EQ(ranges(), 4);
  // So is it after a factory restore.
  camera.setResults.clear();
  control.OnRestoreFactory();
  camera.maxLines = 900;
  ASSERT_TRUE(control.ExposureRange(low, high));
  EXPECT_EQ(high, 900);
}

// What each driver call of an action returned, for zelcam-ctl to say in its
// own words: the box's error code with the failed call, a refused set
// apart from a failed range read.
TEST_F(ControlTest, EachActionTellsWhatItsDriverCallsReturned) {
  Connect();
  camera.setResults[ZELCAM_PARAM_GAIN] = 0;
  camera.lastError = 77;
  view.typed.gain = 5;
  control.OnApplyGain();
  EXPECT_TRUE(control.lastResults().setting.failed());
  EXPECT_EQ(control.lastResults().setting.error, 77);
  camera.rangeResult = 0;
  control.OnModeEdgeTrigger();
  EXPECT_TRUE(control.lastResults().setting.succeeded()) << "the mode was taken";
  EXPECT_TRUE(control.lastResults().rangeRead.failed());
  EXPECT_EQ(control.lastResults().rangeRead.error, 77);
  view.typed.exposureUs = 2000;
  control.OnApplyExposure();
  EXPECT_FALSE(control.lastResults().setting.made()) << "no exposure without the range";
  camera.rangeResult = 1;
  camera.setResults[ZELCAM_PARAM_EXPOSURE] = 0;
  camera.lastError = 9;
  camera.minLines = 5000;  // above the record's 250 lines: edge trigger raises it
  camera.maxLines = 6000;
  camera.setResults.erase(ZELCAM_PARAM_WORK_MODE);
  control.OnModeEdgeTrigger();
  EXPECT_TRUE(control.lastResults().setting.succeeded());
  EXPECT_TRUE(control.lastResults().clampedExposure.failed());
  EXPECT_EQ(control.lastResults().clampedExposure.error, 9);
  camera.memorizeResult = 0;
  control.OnStoreToMemory();
  EXPECT_TRUE(control.lastResults().store.failed());
  EXPECT_FALSE(control.lastResults().store.error.has_value()) << "a failed store shows no box";
}

}  // namespace
}  // namespace zelcam::testing
