// The stand-in driver library as the panel's binding finds it: every entry
// exported under its plain name, and answering without a camera.
#include <gtest/gtest.h>

#include <string>

#include "driver/camera_driver.h"
#include "standin/driver_errors.h"
#include "support/build_tree.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zelcam {
namespace {

std::string StandInLibrary() {
#if defined(_WIN32)
  // build/tests/probe/search/ -> build/sim/lib/zelcamera.dll
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  // Four cuts at the last backslash: the first drops the program's own file name, the next three
  // drop search, probe and tests, which leaves the build folder.
  for (int up = 0; up < 4; ++up) folder = folder.substr(0, folder.rfind('\\'));
  return folder + "\\sim\\lib\\zelcamera.dll";
#else
  return zelcam::testing::build_tree::kStandinLibrary;
#endif
}

TEST(StandInDriver, ExportsAllSeventeenEntriesUndecorated) {
  CameraDriver driver(MakePlatformLibraryLoader(), StandInLibrary());
  // Fatal on failure, because every later check calls into the loaded library; the checks after it
  // use EXPECT, so one run names each missing entry.
  ASSERT_EQ(driver.Load(true), 1) << StandInLibrary();
  for (std::size_t i = 0; i < kDriverEntryCount; ++i)
    EXPECT_NE(driver.entry(static_cast<DriverEntry>(i)), nullptr) << kDriverEntryNames[i];

  EXPECT_EQ(driver.GetDriverVer(0, 0), 0x00010000);
  EXPECT_EQ(driver.CalFrameRate(7, 0), 70);
  int32_t typeCode = -1;
  // Each failing call is followed at once by GetLastError: the three expected codes differ, so a
  // code left over from the call before would not pass.
  EXPECT_EQ(driver.OpenCamera(&typeCode, "COM9"), nullptr);
  EXPECT_EQ(driver.GetLastError(), sim::kErrBadPortName);
  EXPECT_EQ(driver.CloseCamera(nullptr), 0);
  EXPECT_EQ(driver.GetLastError(), sim::kErrNotOpen);
  EXPECT_EQ(driver.RecallParam(1), 0);
  EXPECT_EQ(driver.GetLastError(), sim::kErrNotSupported);
  EXPECT_EQ(driver.refCount(), 2);
}

}  // namespace
}  // namespace zelcam
