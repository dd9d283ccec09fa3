// Reference counting and entry resolution of the binding, against an
// in-process library whose exports are counted.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/camera_driver.h"
#include "support/fake_library_loader.h"

namespace zelcam {
namespace {

using testing::FakeLibraryLoader;
using testing::LoaderLog;

// Only the address matters: FakeOpen hands it out as the camera handle, and the tests compare
// against it.
int cameraToken = 0;
// What FakeClose answers. With 1 the binding gives up a reference, with 0 it keeps it. This is a
// global because the fakes are plain functions whose addresses go into the export table, so they
// carry no state of their own.
int32_t closeResult = 1;
int opensSeen = 0;
int16_t lastOption = 0;
ZelCamValue lastValue = 0;

// Counts the call and writes 3 to typeCode even when it refuses the port. Only "COM1" yields a
// handle, so any other port plays a camera that is not there while the library itself works.
ZelCamHandle ZELCAM_CALL FakeOpen(int32_t* typeCode, const char* port) {
  ++opensSeen;
  *typeCode = 3;
  return std::strcmp(port, "COM1") == 0 ? &cameraToken : nullptr;
}
int32_t ZELCAM_CALL FakeClose(ZelCamHandle) { return closeResult; }
int32_t ZELCAM_CALL FakeSet(ZelCamHandle, int32_t, ZelCamValue value, int16_t option) {
  lastValue = value;
  lastOption = option;
  return 1;
}

// Exports three of the seventeen names. The rest have no address, which the lifecycle tests can
// afford because they call only these three.
FakeLibraryLoader::Exports AllExports() {
  FakeLibraryLoader::Exports exports;
  exports["zelCamOpenCamera"] = reinterpret_cast<EntryAddress>(&FakeOpen);
  exports["zelCamCloseCamera"] = reinterpret_cast<EntryAddress>(&FakeClose);
  exports["zelCamSetConfigParam"] = reinterpret_cast<EntryAddress>(&FakeSet);
  return exports;
}

class BindingLifecycle : public ::testing::Test {
 protected:
  // The fakes' globals outlive each test, so a refusal or a count left by one would leak into the
  // next. lastOption and lastValue are not reset, so read them only after a SetConfigParam in the
  // same test.
  void SetUp() override {
    closeResult = 1;
    opensSeen = 0;
  }
  // Must stay declared before driver: members are destroyed in reverse order, so the log is still
  // there while the driver and its loader go away.
  LoaderLog log;
  CameraDriver driver{std::make_unique<FakeLibraryLoader>(AllExports(), log), "lib"};
  int32_t typeCode = -1;
};

TEST_F(BindingLifecycle, StartsUnloadedAndCloseWithoutLibraryCallsNothing) {
  EXPECT_FALSE(driver.isLoaded());
  EXPECT_EQ(driver.refCount(), 0);
  EXPECT_EQ(driver.CloseCamera(&cameraToken), 0);
  EXPECT_EQ(log.opens, 0);
  EXPECT_EQ(driver.refCount(), 0);
}

TEST_F(BindingLifecycle, FailedOpenKeepsItsReferenceAndTableIsBuiltOnce) {
  // The fake refuses COM3, but the library was loaded and counted before it was asked. The null
  // result therefore still leaves one reference.
  EXPECT_EQ(driver.OpenCamera(&typeCode, "COM3"), nullptr);
  EXPECT_EQ(driver.refCount(), 1);
  // Counts lookups, not hits: one for each table entry, although only three names have an export.
  EXPECT_EQ(log.resolves, 17);

  EXPECT_EQ(driver.OpenCamera(&typeCode, "COM1"), &cameraToken);
  EXPECT_EQ(driver.refCount(), 2);
  EXPECT_EQ(log.resolves, 17) << "the second open must not rebuild the table";

  EXPECT_EQ(driver.CloseCamera(&cameraToken), 1);
  EXPECT_EQ(driver.refCount(), 1);
  EXPECT_TRUE(driver.isLoaded());
  EXPECT_EQ(log.opens, 1);
  EXPECT_EQ(log.unloads, 0);
}

TEST_F(BindingLifecycle, TwoOpensOneCloseKeepsLibrary) {
  ASSERT_NE(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  ASSERT_NE(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  EXPECT_EQ(driver.CloseCamera(&cameraToken), 1);
  EXPECT_EQ(driver.refCount(), 1);
  EXPECT_TRUE(driver.isLoaded());
}

TEST_F(BindingLifecycle, LastCloseUnloadsAndNextOpenResolvesAfresh) {
  ASSERT_NE(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  EXPECT_EQ(driver.CloseCamera(&cameraToken), 1);
  EXPECT_EQ(driver.refCount(), 0);
  EXPECT_FALSE(driver.isLoaded());
  EXPECT_EQ(log.unloads, 1);
  EXPECT_EQ(driver.entry(DriverEntry::OpenCamera), nullptr)
      << "addresses of an unloaded library must not stay callable";

  ASSERT_NE(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  EXPECT_EQ(log.opens, 2);
  // 17 lookups for the first load and 17 for the second, since the unload cleared the table.
  EXPECT_EQ(log.resolves, 34);
  EXPECT_EQ(driver.refCount(), 1);
}

TEST_F(BindingLifecycle, RefusedCloseKeepsTheReference) {
  ASSERT_NE(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  closeResult = 0;
  EXPECT_EQ(driver.CloseCamera(&cameraToken), 0);
  EXPECT_EQ(driver.refCount(), 1);
  EXPECT_TRUE(driver.isLoaded());
}

TEST_F(BindingLifecycle, LoadWithoutAddRefOnlyRaisesFromZero) {
  // The count goes 0 to 1 here, 1 to 2 with Load(true), and stays at 2 with the last Load(false).
  // The table is built once over all three calls.
  EXPECT_EQ(driver.Load(false), 1);
  EXPECT_EQ(driver.refCount(), 1);
  EXPECT_EQ(driver.Load(true), 1);
  EXPECT_EQ(driver.refCount(), 2);
  EXPECT_EQ(driver.Load(false), 1);
  EXPECT_EQ(driver.refCount(), 2);
  EXPECT_EQ(log.resolves, 17);
}

TEST_F(BindingLifecycle, GetEntryLoadsButNeitherCountsNorFillsTheTable) {
  EXPECT_EQ(driver.GetEntry("zelCamCloseCamera"), reinterpret_cast<EntryAddress>(&FakeClose));
  EXPECT_EQ(driver.GetEntry("zelCamNoSuchEntry"), nullptr);
  EXPECT_TRUE(driver.isLoaded());
  EXPECT_EQ(driver.refCount(), 0);
  // The name was looked up directly in the library, so the table slot for the same function is
  // still empty.
  EXPECT_EQ(driver.entry(DriverEntry::CloseCamera), nullptr);
  // The next open finds the library loaded and builds the table then.
  ASSERT_NE(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  EXPECT_EQ(log.opens, 1);
  EXPECT_EQ(driver.refCount(), 1);
}

TEST_F(BindingLifecycle, OnlyTheLowSixteenBitsOfTheOptionReachTheDriver) {
  ASSERT_NE(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  int32_t record[42] = {};
  const ZelCamValue address = reinterpret_cast<ZelCamValue>(record);
  EXPECT_EQ(driver.SetConfigParam(&cameraToken, -2, address, 0x12345), 1);
  // 0x12345 loses its top digit and leaves 0x2345. Below, 0x18000 leaves 0x8000, which as a signed
  // 16-bit number is -32768.
  EXPECT_EQ(lastOption, 0x2345);
  EXPECT_EQ(lastValue, address) << "the record's address must arrive whole";
  driver.SetConfigParam(&cameraToken, 1, 5, 0x18000);
  EXPECT_EQ(lastOption, -32768);
}

TEST(BindingMissingLibrary, OpenReturnsNullWithoutCountingOrCalling) {
  LoaderLog log;
  // This test does not use the fixture, so it clears the counter itself.
  opensSeen = 0;
  // The false makes the fake library fail to load. The exports are complete, so a null result can
  // only come from the failed load.
  CameraDriver driver(std::make_unique<FakeLibraryLoader>(AllExports(), log, false), "lib");
  int32_t typeCode = -1;
  EXPECT_EQ(driver.Load(true), 0);
  EXPECT_EQ(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  EXPECT_EQ(opensSeen, 0);
  EXPECT_EQ(driver.refCount(), 0);
  EXPECT_FALSE(driver.isLoaded());
  EXPECT_EQ(driver.GetEntry("zelCamOpenCamera"), nullptr);
}

// A library that exports nothing: every forwarding operation returns its
// failure value instead of calling through a null address.
TEST(BindingMissingEntries, EveryOperationReturnsItsFailureValue) {
  LoaderLog log;
  CameraDriver driver(std::make_unique<FakeLibraryLoader>(FakeLibraryLoader::Exports{}, log),
                      "lib");
  int32_t typeCode = -1;
  // Marker values: if they are unchanged after CalExposeRange, nothing was written through the
  // pointers.
  int32_t low = 77, high = 88;
  const char* name = "untouched";
  int token = 0;
  ZelCamHandle camera = &token;

  EXPECT_EQ(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  // The library did load, so the open counts although there was no function to call and typeCode
  // stayed -1.
  EXPECT_EQ(driver.refCount(), 1);
  EXPECT_EQ(typeCode, -1);
  EXPECT_EQ(driver.CloseCamera(camera), 0);
  EXPECT_EQ(driver.refCount(), 1) << "a close that did not happen keeps the reference";
  // Requires only that the result is not the success value 1, leaving the exact failure value
  // open.
  EXPECT_NE(driver.SetConfigParam(camera, 1, 5, 0), 1);
  EXPECT_EQ(driver.GetConfigParam(camera, -1, 0, 0), 0);
  EXPECT_EQ(driver.RecallParam(1), 0);
  EXPECT_EQ(driver.MemorizeParam(camera), 0);
  EXPECT_EQ(driver.SaveConfigFile(1, 2), 0);
  EXPECT_EQ(driver.LoadConfigFile(1, 2), 0);
  EXPECT_EQ(driver.GetLastError(), 0);
  EXPECT_EQ(driver.GetLinkStatus(1), 0);
  EXPECT_EQ(driver.CalExposeRange(camera, &low, &high), 0);
  EXPECT_EQ(low, 77);
  EXPECT_EQ(high, 88);
  EXPECT_EQ(driver.CalFrameRate(1, 2), 0);
  EXPECT_EQ(driver.CalExposeTime(camera, 100), 0);
  EXPECT_EQ(driver.CalExposeLine(camera, 100), 0);
  EXPECT_EQ(driver.GetTypeCode(camera, &name), 0);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(driver.GetVerCode(camera, nullptr), 0);
  EXPECT_EQ(driver.GetDriverVer(1, 2), 0);
}

TEST(BindingEntryNames, AreTheSeventeenDriverNamesInOrder) {
  const char* expected[] = {
      "zelCamOpenCamera",   "zelCamCloseCamera",    "zelCamSetConfigParam",
      "zelCamGetConfigParam", "zelCamRecallParam",  "zelCamMemorizeParam",
      "zelCamSaveConfigFile", "zelCamLoadConfigFile", "zelCamGetLastError",
      "zelCamGetLinkStatus", "zelCamCalExposeRange", "zelCamCalFrameRate",
      "zelCamCalExposeTime", "zelCamCalExposeLine", "zelCamGetTypeCode",
      "zelCamGetVerCode",   "zelCamGetDriverVer"};
  // Must stop the test on a mismatch: the loop indexes expected by this count, and a larger one
  // would read past its seventeen names.
  ASSERT_EQ(kDriverEntryCount, 17u);
  for (std::size_t i = 0; i < kDriverEntryCount; ++i)
    EXPECT_STREQ(kDriverEntryNames[i], expected[i]) << i;
}

}  // namespace
}  // namespace zelcam
