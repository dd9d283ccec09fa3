// Choosing a port, closing, the record's lifetime and the busy cursor.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "support/control_fixture.h"
#include "control/control_messages.h"

namespace zelcam::testing {
namespace {

const std::string kNotConnected = "未打开或无设备连接";

TEST_F(ControlTest, ChoosingAPortOpensReadsAndShowsTheCamera) {
  view.port = {1, "COM2"};
  control.OnSelchangePort();
  // The whole log is compared, so an extra, missing or reordered call fails. The type, version and
  // exposure time are asked for only after the full read, which supplies the 250 lines passed to
  // ExposeTime.
  EXPECT_EQ(log, (EventLog{"view:busy", "view:port?", "Open(COM2,typeCode=-1)", "view:icon131",
                           "Get(-1,record,0)", "TypeCode", "VerCode(null)", "ExposeTime(250)",
                           "view:rate=2", "view:refresh", "view:normal"}));
  EXPECT_STREQ(control.portName(), "COM2");
  EXPECT_EQ(control.connected(), 1);
  EXPECT_EQ(control.typeCode(), 21);
  EXPECT_EQ(view.shown.statusText, "ZC-1000");
  EXPECT_EQ(view.shown.gain, 100);
  // The scripted camera converts at 4 microseconds a line: 250 lines give 1000.
  EXPECT_EQ(view.shown.exposureUs, 1000);
  EXPECT_EQ(view.shown.workMode, 0);
  EXPECT_EQ(record().driverWords20[0], 0x5a5a) << "the whole record comes from the driver";
  EXPECT_EQ(driver.refCount(), 1);
  // The first full read hands the driver a record that says what it is.
  EXPECT_EQ(camera.seenSize, 168);
  EXPECT_EQ(camera.seenHeaderWord, 65534);
}

TEST_F(ControlTest, ChoosingTheSamePortAgainReconnects) {
  Connect("COM1");
  control.OnSelchangePort();
  // Connect's own calls are not in this log, so the Close belongs to the second choice: the open
  // camera is let go even though the port is the same.
  EXPECT_EQ(log, (EventLog{"view:busy", "view:port?", "Close", "Open(COM1,typeCode=-1)",
                           "view:icon131", "Get(-1,record,0)", "TypeCode", "VerCode(null)",
                           "ExposeTime(250)", "view:rate=2", "view:refresh", "view:normal"}));
  EXPECT_NE(control.cameraHandle(), nullptr);
  EXPECT_EQ(control.connected(), 1);
}

TEST_F(ControlTest, AbsentCameraShowsNotConnectedWithoutMessage) {
  view.port = {2, "COM3"};
  control.OnSelchangePort();
  // After the failed open the camera is asked nothing more, not even for its last error, which is
  // why no message box appears.
  EXPECT_EQ(log, (EventLog{"view:busy", "view:port?", "Open(COM3,typeCode=-1)", "view:icon130",
                           "view:rate=-1", "view:refresh", "view:normal"}));
  EXPECT_EQ(control.cameraHandle(), nullptr);
  EXPECT_EQ(control.connected(), 0);
  EXPECT_EQ(view.shown.statusText, kNotConnected);
  EXPECT_EQ(view.shown.workMode, -1);
  EXPECT_EQ(view.shown.gain, 0);
  EXPECT_EQ(view.shown.exposureUs, 0);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(driver.refCount(), 1) << "a failed open keeps its reference";
}

TEST_F(ControlTest, NewPortClosesTheOldCameraBeforeOpening) {
  Connect("COM1");
  view.port = {2, "COM3"};
  control.OnSelchangePort();
  EXPECT_EQ(log, (EventLog{"view:busy", "view:port?", "Close", "Open(COM3,typeCode=-1)",
                           "view:icon130", "view:rate=-1", "view:refresh", "view:normal"}));
  EXPECT_EQ(control.cameraHandle(), nullptr);
  // The first load came from Connect. Had the close kept a reference, the library would have
  // stayed loaded and the count would still be 1.
  EXPECT_EQ(loaderLog.opens, 2) << "the close unloaded the library, the open loaded it again";
}

TEST_F(ControlTest, FailedFullReadShowsZerosAndKeepsTheRecordWellFormed) {
  // The open itself succeeds here and only the read of the whole record fails.
  camera.getAllResult = 0;
  view.port = {0, "COM1"};
  control.OnSelchangePort();
  EXPECT_EQ(view.shown.gain, 0);
  EXPECT_EQ(view.shown.exposureUs, 0);
  // The mode is shown as the recorded value less 1, so a zeroed record shows -1, while its
  // frame-rate index 0 is a real entry of the list.
  EXPECT_EQ(view.shown.workMode, -1);
  EXPECT_EQ(view.frameRate, 0) << "the first frame rate, 20";
  EXPECT_EQ(record().size, 168);
  EXPECT_EQ(record().headerWord, 65534);
  // A successful read leaves 0x5a5a in this word, so 0 shows that nothing from the driver was
  // kept.
  EXPECT_EQ(record().driverWords20[0], 0);

  // Later record-wide calls hand the driver a record that says how long it is.
  control.OnRestoreFactory();
  EXPECT_EQ(camera.seenSize, 168);
  EXPECT_EQ(camera.seenHeaderWord, 65534);
}

TEST_F(ControlTest, MissingTypeNameShowsAnEmptyStatusLine) {
  Connect();
  ASSERT_EQ(display.statusText, "ZC-1000");
  camera.typeName = nullptr;
  // The port is unchanged, so this closes and reopens the camera, and the second TypeCode call
  // supplies the null name.
  control.OnSelchangePort();
  EXPECT_EQ(display.statusText, "") << "the previous camera's name must not linger";
  EXPECT_EQ(view.shown.statusText, "");
}

#if defined(_WIN32)
// Under a Chinese locale (code page 936), as the Windows tests run.
TEST_F(ControlTest, TypeNameIsShownThroughTheCodePage) {
  camera.typeName = "ZC-\xC9\xE3\xCF\xF1\xBB\xFA";  // GBK
  Connect();
  EXPECT_EQ(display.statusText, "ZC-摄像机");
  EXPECT_EQ(view.shown.statusText, "ZC-摄像机");
}
#endif

struct RecordValues {
  int32_t workMode;
  int32_t frameRateIndex;
  int32_t shownWorkMode;
  int shownFrameRate;
};

// GoogleTest uses this to print the parameter of a failing case.
std::ostream& operator<<(std::ostream& out, const RecordValues& v) {
  return out << "mode " << v.workMode << ", rate " << v.frameRateIndex;
}

class RecordShownAsIs : public ControlTest,
                        public ::testing::WithParamInterface<RecordValues> {};

TEST_P(RecordShownAsIs, WithoutRangeTest) {
  const RecordValues values = GetParam();
  // The arguments are gain, work mode, exposure lines and frame-rate index. Only the mode and the
  // rate vary between cases.
  camera.current = MakeRecord(5, values.workMode, 10, values.frameRateIndex);
  Connect();
  EXPECT_EQ(display.workMode, values.shownWorkMode);
  EXPECT_EQ(view.frameRate, values.shownFrameRate);
}

// The shown mode is the recorded one less 1, with no check: 2 gives 1, 0 gives -1, and INT32_MIN
// wraps round to INT32_MAX. The frame rate passes through while it names a list entry, as 0 and 7
// do; 8 and -1 both show -1.
INSTANTIATE_TEST_SUITE_P(Values, RecordShownAsIs,
                         ::testing::Values(RecordValues{2, 7, 1, 7}, RecordValues{0, 0, -1, 0},
                                           RecordValues{3, 8, 2, -1},
                                           RecordValues{INT32_MIN, -1, INT32_MAX, -1}));

TEST_F(ControlTest, LongPortNameIsCutAndTerminated) {
  view.port = {0, std::string(40, 'X')};
  control.OnSelchangePort();
  // The capacity counts the terminating null, so one character fewer fits. The 40 typed characters
  // exercise the cut only while the capacity is 40 or less.
  EXPECT_EQ(std::strlen(control.portName()), CameraControl::kPortNameCapacity - 1);
  // Entry 2 is the open, after view:busy and view:port?. The driver must get the shortened name
  // too.
  EXPECT_EQ(log[2], "Open(" + std::string(CameraControl::kPortNameCapacity - 1, 'X') +
                        ",typeCode=-1)");
}

TEST_F(ControlTest, CloseButtonClosesAndShowsNotConnected) {
  Connect();
  control.OnCloseCamera();
  // The icon changes before the close, and no busy cursor is shown.
  EXPECT_EQ(log, (EventLog{"view:icon130", "Close", "view:rate=-1", "view:refresh"}));
  EXPECT_EQ(control.cameraHandle(), nullptr);
  EXPECT_EQ(control.connected(), 0);
  EXPECT_EQ(view.shown.statusText, kNotConnected);
  EXPECT_EQ(view.shown.workMode, -1);
  EXPECT_FALSE(driver.isLoaded());
}

TEST_F(ControlTest, CloseButtonWithoutCameraOnlyTurnsTheIconRed) {
  // Marker values: if the button rewrote the display without a camera, they would be lost.
  display.gain = 55;
  display.statusText = "kept";
  control.OnCloseCamera();
  EXPECT_EQ(log, (EventLog{"view:icon130"}));
  EXPECT_EQ(display.gain, 55);
  EXPECT_EQ(display.statusText, "kept");
}

TEST_F(ControlTest, EndFreesTheRecordButLeavesTheCameraOpen) {
  Connect();
  control.End();
  EXPECT_EQ(control.paramBlock(), nullptr);
  EXPECT_NE(control.cameraHandle(), nullptr);
  EXPECT_TRUE(driver.isLoaded());
  // Connect leaves the log empty, so a Close or a view call made by End would show up here.
  EXPECT_TRUE(log.empty());
}

// Every action that shows the busy cursor puts the normal one back, on
// early stops too; closing shows none.
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const NamedAction& a) { return out << a.name; }

class BusyCursorIsRestored : public ControlTest,
                             public ::testing::WithParamInterface<NamedAction> {};

TEST_P(BusyCursorIsRestored, WithAndWithoutCamera) {
  const NamedAction named = GetParam();
  // Both rounds share one fixture, so the connected round starts from whatever the unconnected one
  // left behind.
  for (bool connect : {false, true}) {
    if (connect) Connect();
    log.clear();
    view.typed.gain = 5000;  // out of range: an early stop of its own
    (control.*named.action)();
    const auto busy = std::count(log.begin(), log.end(), "view:busy");
    const auto normal = std::count(log.begin(), log.end(), "view:normal");
    if (std::string(named.name) == "OnCloseCamera") {
      EXPECT_EQ(busy, 0);
      EXPECT_EQ(normal, 0);
      // Moves on to the connected round instead of ending the test, so closing is checked in both
      // states.
      continue;
    }
    EXPECT_EQ(busy, 1) << (connect ? "connected" : "not connected");
    EXPECT_EQ(normal, 1) << (connect ? "connected" : "not connected");
    // Equal counts say nothing about order, so the search runs from the end to find which cursor
    // call came last.
    const auto lastCursor = std::find_if(log.rbegin(), log.rend(), [](const std::string& e) {
      return e == "view:busy" || e == "view:normal";
    });
    EXPECT_EQ(*lastCursor, "view:normal");
  }
}

TEST_P(BusyCursorIsRestored, AfterARefusal) {
  Connect();
  // Id 1 is the gain and -2 the factory restore. With the store refused as well, an action meets
  // its refusal wherever it sends one of these.
  for (int32_t id : {1, 2, 9, 14, -2}) camera.setResults[id] = 0;
  camera.memorizeResult = 0;
  // 7 lies within 0 to 1023, so the gain action passes its range check and gets as far as the
  // driver's refusal.
  view.typed.gain = 7;
  (control.*GetParam().action)();
  // Comparing the two counts also suits OnCloseCamera, which shows neither cursor: 0 equals 0.
  EXPECT_EQ(std::count(log.begin(), log.end(), "view:busy"),
            std::count(log.begin(), log.end(), "view:normal"));
}

// The action names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(AllActions, BusyCursorIsRestored, ::testing::ValuesIn(kAllActions),
                         [](const auto& info) { return std::string(info.param.name); });

// No memory for the record: the user is told once, and no action touches it.
void* NoMemory(std::size_t) { return nullptr; }

TEST(ControlWithoutRecord, ToldOnceAndNothingCrashes) {
  ControlHarness harness(&NoMemory);
  // The names bind to the harness's parts by position, so reordering those parts changes what each
  // name refers to.
  auto& [log, camera, loaderLog, driver, display, view, control] = harness;

  EXPECT_FALSE(control.Start());
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0], MessageText(ControlMessage::RecordUnavailable));
  for (const NamedAction& named : kAllActions) (control.*named.action)();
  // Still the one message from Start: the actions must stop silently when there is no record.
  EXPECT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(control.paramBlock(), nullptr);
  // Calls on the view are logged with the prefix "view:", and rfind at position 0 tests for that
  // prefix. Whatever is left over would be a call to the driver or its loader.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& e) { return e.rfind("view:", 0) != 0; }),
            0)
      << "no driver call without a record";
  // There is no record to free here, and End has to cope with that.
  control.End();
}

}  // namespace
}  // namespace zelcam::testing
