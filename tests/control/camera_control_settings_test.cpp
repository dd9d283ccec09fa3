// Work mode, exposure and frame rate. The scripted camera accepts 10 to 1000
// lines and converts at 4 microseconds a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/control_fixture.h"

namespace zelcam::testing {
namespace {

// Drives the control's work mode, exposure and frame rate actions against a scripted camera and
// view, then compares one shared event log with the exact calls expected. A test sets the camera's
// script, connects, fills in what the view will hand over, runs one action, and last checks the
// log, the record (in lines) and the shown values (in microseconds). Scripted results have to be
// in place before the action that meets them. Tests that leave out Connect cover the path without
// a camera, where a value is recorded at most and nothing is sent.
struct ModeCase {
  const char* name;
  Action action;
  int32_t exposureLines;  // before the change
  int32_t sentMode;
  int32_t shownMode;
  int32_t clampedTo;      // 0 when the exposure stays
};

// GoogleTest prints the parameter of a failing case through this operator; without it the struct
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const ModeCase& c) { return out << c.name; }

class WorkModeChange : public ControlTest, public ::testing::WithParamInterface<ModeCase> {};

// The log is compared whole, so a Set too many fails as surely as one missing. The range is read
// in every case, after the mode is sent, because the new mode decides which bound applies.
TEST_P(WorkModeChange, SendsTheModeAndClampsOnlyInItsDirection) {
  const ModeCase c = GetParam();
  camera.current = MakeRecord(100, 1, c.exposureLines, 2);
  Connect();
  // Taken after Connect and before the action: a case without a clamp must leave exactly this time
  // on show.
  const int32_t shownBefore = display.exposureUs;
  (control.*c.action)();

  EventLog expected{"view:busy", "Set(2," + std::to_string(c.sentMode) + ",0)", "Range"};
  // A clamp adds two events, and the time is worked out before the lines are sent. For 1500 lines
  // in continuous mode these are ExposeTime(1000), then Set(9,1000,0).
  if (c.clampedTo != 0) {
    expected.push_back("ExposeTime(" + std::to_string(c.clampedTo) + ")");
    expected.push_back("Set(9," + std::to_string(c.clampedTo) + ",0)");
  }
  expected.insert(expected.end(), {"view:normal", "view:refresh"});
  EXPECT_EQ(log, expected);
  EXPECT_EQ(record().workMode, c.sentMode);
  EXPECT_EQ(view.shown.workMode, c.shownMode);
  const int32_t lines = c.clampedTo != 0 ? c.clampedTo : c.exposureLines;
  EXPECT_EQ(record().exposureLines, lines);
  // A clamped exposure is shown at 4 us a line: 1000 lines give 4000 us and 10 lines give 40 us.
  EXPECT_EQ(view.shown.exposureUs, c.clampedTo != 0 ? c.clampedTo * 4 : shownBefore);
}

// Continuous mode applies only the maximum: 1500 lines go down to 1000, while 5 stay although they
// are below the minimum of 10. Edge trigger applies only the minimum: 5 go up to 10, while 1500
// stay. The mode shown is one less than the mode sent, 0 for 1 and 1 for 2.
INSTANTIATE_TEST_SUITE_P(
    BothModes, WorkModeChange,
    ::testing::Values(
        ModeCase{"ContinuousLowersToMaximum", &CameraControl::OnModeContinuous, 1500, 1, 0, 1000},
        ModeCase{"ContinuousWithinRange", &CameraControl::OnModeContinuous, 500, 1, 0, 0},
        ModeCase{"ContinuousNeverRaises", &CameraControl::OnModeContinuous, 5, 1, 0, 0},
        // Exactly at the bound is within the range: only the mode is sent.
        ModeCase{"ContinuousAtTheMaximum", &CameraControl::OnModeContinuous, 1000, 1, 0, 0},
        ModeCase{"EdgeAtTheMinimum", &CameraControl::OnModeEdgeTrigger, 10, 2, 1, 0},
        ModeCase{"EdgeRaisesToMinimum", &CameraControl::OnModeEdgeTrigger, 5, 2, 1, 10},
        ModeCase{"EdgeWithinRange", &CameraControl::OnModeEdgeTrigger, 500, 2, 1, 0},
        ModeCase{"EdgeNeverLowers", &CameraControl::OnModeEdgeTrigger, 1500, 2, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A result of 0 is a refusal. The action then ends without reading the range or refreshing the
// view, so the exposure is not clamped for a mode the camera did not take.
TEST_F(ControlTest, RefusedWorkModeIsReportedAndStops) {
  Connect();
  camera.setResults[PARAM_WORK_MODE] = 0;
  control.OnModeEdgeTrigger();
  EXPECT_EQ(log, (EventLog{"view:busy", "Set(2,2,0)", "LastError", "view:message",
                           "view:normal"}));
  ASSERT_EQ(view.messages.size(), 1u);
  // The message carries the driver's error code in both notations: 4660 is 0x1234.
  EXPECT_NE(view.messages[0].find("4660"), std::string::npos) << view.messages[0];
  EXPECT_NE(view.messages[0].find("0x00001234"), std::string::npos) << view.messages[0];
}

// Unlike a refused mode, a refused clamp does not cut the action short: the mode has already been
// accepted, so the refresh still follows the message.
TEST_F(ControlTest, RefusedClampIsReportedAndTheActionGoesOn) {
  camera.current = MakeRecord(100, 2, 1500, 2);
  Connect();
  camera.setResults[PARAM_EXPOSURE] = 0;
  control.OnModeContinuous();
  EXPECT_EQ(log, (EventLog{"view:busy", "Set(2,1,0)", "Range", "ExposeTime(1000)",
                           "Set(9,1000,0)", "LastError", "view:message", "view:normal",
                           "view:refresh"}));
}

// There is no refresh in this log, so the shown mode is read from display and not from view.shown.
// The record holds the driver's number, 2, and the display the index, 1.
TEST_F(ControlTest, WorkModeWithoutCameraIsOnlyRecorded) {
  control.OnModeEdgeTrigger();
  EXPECT_EQ(log, (EventLog{"view:busy", "view:normal"}));
  EXPECT_EQ(record().workMode, 2);
  EXPECT_EQ(display.workMode, 1);
}

struct ExposureCase {
  int32_t typedUs;
  int32_t sentLines;
  int32_t shownUs;
};

// This suite has no name generator, so its cases are only numbered; the typed time printed here
// tells which one failed.
std::ostream& operator<<(std::ostream& out, const ExposureCase& c) {
  return out << c.typedUs << "us";
}

class ApplyExposure : public ControlTest, public ::testing::WithParamInterface<ExposureCase> {};

// The typed time goes to lines, is clamped, is sent, and only then is turned back into the time
// shown. The field therefore shows what was set: 2003 us is 500 whole lines, which read back as
// 2000 us.
TEST_P(ApplyExposure, ConvertsClampsSendsAndShowsWhatWasSet) {
  const ExposureCase c = GetParam();
  Connect();
  view.typed.exposureUs = c.typedUs;
  control.OnApplyExposure();
  EXPECT_EQ(log, (EventLog{"view:busy", "view:read", "Range",
                           "ExposeLine(" + std::to_string(c.typedUs) + ")",
                           "Set(9," + std::to_string(c.sentLines) + ",0)",
                           "ExposeTime(" + std::to_string(c.sentLines) + ")", "view:normal",
                           "view:refresh"}));
  EXPECT_EQ(record().exposureLines, c.sentLines);
  EXPECT_EQ(view.shown.exposureUs, c.shownUs);
}

// The clamp works on lines after the division by 4. 12 us is 3 lines, raised to 10 and shown as 40
// us; 99999 us is 24999 lines, lowered to 1000 and shown as 4000 us. 40 and 4000 us fall exactly
// on the bounds and stay.
INSTANTIATE_TEST_SUITE_P(Values, ApplyExposure,
                         ::testing::Values(ExposureCase{2000, 500, 2000},  // inside
                                           ExposureCase{2003, 500, 2000},  // whole lines
                                           ExposureCase{12, 10, 40},       // below minimum
                                           ExposureCase{99999, 1000, 4000},  // above maximum
                                           ExposureCase{40, 10, 40},       // at minimum
                                           ExposureCase{4000, 1000, 4000}));  // at maximum

// A driver that reports success but says nothing about the range is
// trusted: the clamp works on zeros, so the exposure goes to 0 lines, never
// to whatever the outputs held before.
TEST_F(ControlTest, SilentRangeClampsAgainstZeros) {
  camera.rangeWritesOutputs = false;
  Connect();
  view.typed.exposureUs = 2000;
  control.OnApplyExposure();
  // What the outputs held when the driver was called: they must be zeroed beforehand, since this
  // driver leaves them untouched.
  EXPECT_EQ(camera.seenMinIn, 0);
  EXPECT_EQ(camera.seenMaxIn, 0);
  EXPECT_NE(std::find(log.begin(), log.end(), "Set(9,0,0)"), log.end());
  EXPECT_EQ(record().exposureLines, 0);
  EXPECT_EQ(view.shown.exposureUs, 0);
}

// As with the driver's other reads, only 0 is a failure.
TEST_F(ControlTest, RangeReadWithAnyOtherResultIsTrusted) {
  // Neither 0 nor 1, so a check for equality with 1 would wrongly take this read for a failure.
  camera.rangeResult = 2;
  Connect();
  view.typed.exposureUs = 99999;
  control.OnApplyExposure();
  // The clamp from 24999 lines to 1000 proves that the range read was really used.
  EXPECT_EQ(log, (EventLog{"view:busy", "view:read", "Range", "ExposeLine(99999)", "Set(9,1000,0)",
                           "ExposeTime(1000)", "view:normal", "view:refresh"}));
  EXPECT_TRUE(view.messages.empty());
}

// A range read that fails, or a driver without the entry, tells nothing:
// no exposure is sent, the failure is reported, and the field shows the
// exposure the camera holds (250 lines, 1000 us), not the one typed or
// shown before. The failing driver leaves outputs that would clamp in
// either direction (minimum 5000, maximum 5) if they were believed.
struct UnreadRangeCase {
  const char* name;
  Action action;
  std::vector<std::string> before;  // the action's events up to the range read
  bool entryMissing;                // else the entry is there and returns 0
};

std::ostream& operator<<(std::ostream& out, const UnreadRangeCase& c) { return out << c.name; }

// One suite covers the four actions that read the range, each with both ways of failing, because
// they must all end in the same way.
class UnreadRange : public ControlTest, public ::testing::WithParamInterface<UnreadRangeCase> {};

TEST_P(UnreadRange, SendsNoExposureReportsItAndShowsTheCamerasExposure) {
  const UnreadRangeCase& c = GetParam();
  if (c.entryMissing) {
    // Makes the driver lack the entry altogether, so there is no call to log and the "Range" event
    // is missing below.
    camera.missingEntries.insert("zelCamCalExposeRange");
  } else {
    camera.rangeResult = 0;
    camera.minLines = 5000;
    camera.maxLines = 5;
  }
  Connect();
  // Differs from the 1000 us the camera holds, so a field left as it was, or filled from the typed
  // value, is noticed.
  display.exposureUs = 8000;  // shown, as after a frame-rate change
  view.typed.exposureUs = 8000;
  // Only the frame rate action asks for this; the others ignore it, as their logs without
  // "view:rate?" show.
  view.frameRate = 5;
  (control.*c.action)();

  EventLog expected = c.before;
  if (!c.entryMissing) expected.push_back("Range");
  // From the failure on, the four actions share one ending. ExposeTime(250) turns the recorded
  // lines into the 1000 us shown, and there is no Set(9,...) anywhere.
  expected.insert(expected.end(),
                  {"LastError", "view:message", "ExposeTime(250)", "view:normal", "view:refresh"});
  EXPECT_EQ(log, expected);
  EXPECT_EQ(record().exposureLines, 250);
  EXPECT_EQ(view.shown.exposureUs, 1000);
  ASSERT_EQ(view.messages.size(), 1u);
  // A search from the end limited to position 0 matches only a message that begins with this text.
  EXPECT_EQ(view.messages[0].rfind(MessageText(ControlMessage::ReadExposureRangeFailed), 0), 0u)
      << view.messages[0];
  EXPECT_NE(view.messages[0].find("0x00001234"), std::string::npos) << view.messages[0];
}

const std::vector<std::string> kExposureStart{"view:busy", "view:read"};
const std::vector<std::string> kContinuousStart{"view:busy", "Set(2,1,0)"};
const std::vector<std::string> kEdgeStart{"view:busy", "Set(2,2,0)"};
// The frame rate action reads the fields before it goes busy, the reverse of the order when an
// exposure is applied.
const std::vector<std::string> kFrameRateStart{"view:read", "view:busy", "view:rate?",
                                               "Set(14,5,0)"};

INSTANTIATE_TEST_SUITE_P(
    Driver, UnreadRange,
    ::testing::Values(
        UnreadRangeCase{"ExposureRangeFails", &CameraControl::OnApplyExposure, kExposureStart, false},
        UnreadRangeCase{"ExposureLacksTheEntry", &CameraControl::OnApplyExposure, kExposureStart,
                        true},
        UnreadRangeCase{"ContinuousRangeFails", &CameraControl::OnModeContinuous, kContinuousStart,
                        false},
        UnreadRangeCase{"ContinuousLacksTheEntry", &CameraControl::OnModeContinuous,
                        kContinuousStart, true},
        UnreadRangeCase{"EdgeTriggerRangeFails", &CameraControl::OnModeEdgeTrigger, kEdgeStart,
                        false},
        UnreadRangeCase{"EdgeTriggerLacksTheEntry", &CameraControl::OnModeEdgeTrigger, kEdgeStart,
                        true},
        UnreadRangeCase{"FrameRateRangeFails", &CameraControl::OnSelchangeFrameRate,
                        kFrameRateStart, false},
        UnreadRangeCase{"FrameRateLacksTheEntry", &CameraControl::OnSelchangeFrameRate,
                        kFrameRateStart, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ExposeTime(500) shows that the time is computed from the 500 lines just asked for, not from the
// 250 held after connecting, even though the driver refused them.
TEST_F(ControlTest, RefusedExposureIsReportedAndTheFieldShowsTheRecord) {
  Connect();
  camera.setResults[PARAM_EXPOSURE] = 0;
  view.typed.exposureUs = 2000;
  control.OnApplyExposure();
  EXPECT_EQ(log, (EventLog{"view:busy", "view:read", "Range", "ExposeLine(2000)", "Set(9,500,0)",
                           "LastError", "view:message", "ExposeTime(500)", "view:normal",
                           "view:refresh"}));
}

// An empty optional stands for text that is no whole number. The prompt takes a place in the log,
// so ExposeLine moves from index 3, where a plain apply has it, to index 4.
TEST_F(ControlTest, ExposureThatIsNotAWholeNumberKeepsThePreviousValue) {
  Connect();
  view.typed.exposureUs.reset();
  control.OnApplyExposure();
  EXPECT_EQ(log[1], "view:read");
  EXPECT_EQ(log[2], "view:prompt");
  EXPECT_EQ(log[4], "ExposeLine(1000)") << "the value shown before, 250 lines";
}

TEST_F(ControlTest, ExposureWithoutCameraSendsNothing) {
  view.typed.exposureUs = 2000;
  control.OnApplyExposure();
  EXPECT_EQ(log, (EventLog{"view:busy", "view:read", "view:normal"}));
}

// 8000 us is 2000 lines, above the maximum, so the field drops to the time of 1000 lines, 4000 us.
// The camera and the record keep their 250 lines until the exposure is applied.
TEST_F(ControlTest, FrameRateShrinkingTheRangeOnlyChangesTheShownExposure) {
  Connect();
  view.frameRate = 5;
  view.typed.exposureUs = 8000;  // typed, never applied: 2000 lines
  control.OnSelchangeFrameRate();
  EXPECT_EQ(log, (EventLog{"view:read", "view:busy", "view:rate?", "Set(14,5,0)", "Range",
                           "ExposeLine(8000)", "ExposeTime(1000)", "view:normal",
                           "view:refresh"}));
  EXPECT_EQ(record().frameRateIndex, 5);
  EXPECT_EQ(record().exposureLines, 250) << "no exposure is sent or recorded";
  EXPECT_EQ(view.shown.exposureUs, 4000);

  // Applying afterwards sends it.
  log.clear();
  view.typed.exposureUs = 4000;
  control.OnApplyExposure();
  // Index 4 follows busy, read, Range and ExposeLine.
  EXPECT_EQ(log[4], "Set(9,1000,0)");
}

// 2000 us is 500 lines, within the range, so no ExposeTime is logged and the typed time stays as
// it is.
TEST_F(ControlTest, FrameRateWithinRangeKeepsTheExposure) {
  Connect();
  view.frameRate = 1;
  view.typed.exposureUs = 2000;
  control.OnSelchangeFrameRate();
  EXPECT_EQ(log, (EventLog{"view:read", "view:busy", "view:rate?", "Set(14,1,0)", "Range",
                           "ExposeLine(2000)", "view:normal", "view:refresh"}));
  EXPECT_EQ(view.shown.exposureUs, 2000);
}

// The typed time is compared in lines: 4000 us is exactly the maximum, 1000
// lines, and stays; 4004 us is 1001 lines and goes down to the maximum's time.
TEST_F(ControlTest, FrameRateKeepsATypedExposureAtExactlyTheMaximum) {
  // 4003 us is also 1000 whole lines and keeps its odd 3 us: a time is rewritten only when it is
  // clamped, whereas applying an exposure rounds it to whole lines.
  const struct {
    int32_t typedUs;
    int32_t shownUs;
  } cases[] = {{4000, 4000}, {4003, 4003}, {4004, 4000}};
  for (const auto& c : cases) {
    Connect();
    view.frameRate = 4;
    view.typed.exposureUs = c.typedUs;
    control.OnSelchangeFrameRate();
    EXPECT_EQ(view.shown.exposureUs, c.shownUs) << c.typedUs << " us";
    // The comparison on the right counts as 1 when the time was lowered and 0 when it was kept,
    // which is how often the conversion may appear.
    EXPECT_EQ(std::count(log.begin(), log.end(), "ExposeTime(1000)"), c.shownUs != c.typedUs)
        << c.typedUs << " us";
    // Matches any exposure sent, whatever its value.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& e) { return e.rfind("Set(9,", 0) == 0; }),
              0);
    EXPECT_EQ(record().exposureLines, 250) << "the record keeps what was read";
  }
}

// The refusal is reported, but the range is still read and the typed exposure still checked
// against it, unlike a refused work mode, which ends the action.
TEST_F(ControlTest, RefusedFrameRateIsReportedAndTheActionGoesOn) {
  Connect();
  camera.setResults[PARAM_FRAME_RATE] = 0;
  view.frameRate = 7;
  view.typed.exposureUs = 2000;
  control.OnSelchangeFrameRate();
  EXPECT_EQ(log, (EventLog{"view:read", "view:busy", "view:rate?", "Set(14,7,0)", "LastError",
                           "view:message", "Range", "ExposeLine(2000)", "view:normal",
                           "view:refresh"}));
}

// The index chosen is recorded although no Set, Range or refresh follows.
TEST_F(ControlTest, FrameRateWithoutCameraIsOnlyRecorded) {
  view.frameRate = 3;
  control.OnSelchangeFrameRate();
  EXPECT_EQ(log, (EventLog{"view:read", "view:busy", "view:rate?", "view:normal"}));
  EXPECT_EQ(record().frameRateIndex, 3);
}

}  // namespace
}  // namespace zelcam::testing
