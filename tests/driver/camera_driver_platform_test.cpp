// The binding through the platform's real loader, on the probe libraries
// built beside this test (see CMakeLists.txt for where each copy lives).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driver/camera_driver.h"
#include "driver/driver_library_name.h"
#include "support/build_tree.h"

#if defined(_WIN32)
#include <direct.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace zelcam {
namespace {

int Counter(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::atoi(value) : 0;
}

// Whether the probe library at path is mapped into this process right now.
bool IsResident(const std::string& path) {
#if defined(_WIN32)
  return GetModuleHandleA(path.c_str()) != nullptr;
#else
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
#endif
}

void ChangeDirectory(const char* path) {
#if defined(_WIN32)
  ASSERT_EQ(_chdir(path), 0);
#else
  ASSERT_EQ(chdir(path), 0);
#endif
}

// A probe folder's full path: beside the build's probe root, which on
// Windows is found from the test's own place (it runs from search/).
std::string ProbeFolder(const char* name) {
#if defined(_WIN32)
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  folder = folder.substr(0, folder.rfind('\\'));
  return folder.substr(0, folder.rfind('\\')) + "\\" + name;
#else
  return std::string(zelcam::testing::build_tree::kProbeRoot) + "/" + name;
#endif
}

std::string ProbeFile(const char* folder, const char* file) {
#if defined(_WIN32)
  return ProbeFolder(folder) + "\\" + file;
#else
  return ProbeFolder(folder) + "/" + file;
#endif
}

const std::string kSearchCopy = ProbeFile("search", kDriverLibraryName);

TEST(PlatformBinding, LoadsFromSearchPathCountsAndUnloads) {
  CameraDriver driver(MakePlatformLibraryLoader(), kDriverLibraryName);
  int32_t typeCode = -1;
  const int loadsBefore = Counter("ZELCAM_PROBE_LOADS");
  const int unloadsBefore = Counter("ZELCAM_PROBE_UNLOADS");

  ZelCamHandle camera = driver.OpenCamera(&typeCode, "COM1");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(typeCode, 7);
  EXPECT_TRUE(IsResident(kSearchCopy));
  EXPECT_EQ(driver.GetDriverVer(0, 0), 1) << "the search-path copy must answer";
  EXPECT_EQ(Counter("ZELCAM_PROBE_LOADS"), loadsBefore + 1);
  for (std::size_t i = 0; i < kDriverEntryCount; ++i)
    EXPECT_NE(driver.entry(static_cast<DriverEntry>(i)), nullptr) << kDriverEntryNames[i];

  ASSERT_NE(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  EXPECT_EQ(driver.CloseCamera(camera), 1);
  EXPECT_TRUE(IsResident(kSearchCopy));
  EXPECT_EQ(driver.CloseCamera(camera), 1);
  EXPECT_FALSE(IsResident(kSearchCopy));
  EXPECT_EQ(Counter("ZELCAM_PROBE_UNLOADS"), unloadsBefore + 1);

  // Loaded and resolved afresh by the next open.
  camera = driver.OpenCamera(&typeCode, "COM1");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(Counter("ZELCAM_PROBE_LOADS"), loadsBefore + 2);
  EXPECT_EQ(driver.CloseCamera(camera), 1);
}

TEST(PlatformBinding, ForwardsArgumentsAndResults) {
  CameraDriver driver(MakePlatformLibraryLoader(), kDriverLibraryName);
  int32_t typeCode = -1;
  ZelCamHandle camera = driver.OpenCamera(&typeCode, "COM1");
  ASSERT_NE(camera, nullptr);
  int32_t record[42] = {};
  EXPECT_EQ(driver.SetConfigParam(camera, -2, reinterpret_cast<ZelCamValue>(record), 2), 1);
  EXPECT_EQ(record[0], 4002);
  EXPECT_EQ(driver.GetConfigParam(camera, -1, 0, 0x10007), 7);
  int32_t low = 0, high = 0;
  driver.CalExposeRange(camera, &low, &high);
  EXPECT_EQ(low, 11);
  EXPECT_EQ(high, 111);
  EXPECT_EQ(driver.CalExposeTime(camera, 21), 42);
  EXPECT_EQ(driver.CalExposeLine(camera, 42), 21);
  const char* name = nullptr;
  EXPECT_EQ(driver.GetTypeCode(camera, &name), 15);
  EXPECT_STREQ(name, "PROBE");
  EXPECT_EQ(driver.GetVerCode(camera, nullptr), 16);
  EXPECT_EQ(driver.RecallParam(1), 6);
  EXPECT_EQ(driver.SaveConfigFile(1, 2), 10);
  EXPECT_EQ(driver.LoadConfigFile(1, 2), 11);
  EXPECT_EQ(driver.GetLastError(), 9);
  EXPECT_EQ(driver.GetLinkStatus(1), 11);
  EXPECT_EQ(driver.CalFrameRate(2, 3), 18);
  EXPECT_EQ(driver.MemorizeParam(camera), 1);
  EXPECT_EQ(driver.CloseCamera(camera), 1);
}

TEST(PlatformBinding, RefusedCloseKeepsTheLibraryLoaded) {
  CameraDriver driver(MakePlatformLibraryLoader(), kDriverLibraryName);
  int32_t typeCode = -1;
  ZelCamHandle stubborn = driver.OpenCamera(&typeCode, "COM2");
  ASSERT_NE(stubborn, nullptr);
  EXPECT_EQ(driver.CloseCamera(stubborn), 0);
  EXPECT_EQ(driver.refCount(), 1);
  EXPECT_TRUE(IsResident(kSearchCopy));
  driver.Release();
  EXPECT_FALSE(IsResident(kSearchCopy));
}

TEST(PlatformBinding, CopyInCurrentDirectoryIsNeverLoaded) {
  ChangeDirectory(ProbeFolder("planted").c_str());
  // The planted directory holds a copy under the driver's own name and one
  // under a name found nowhere else.
  CameraDriver sameName(MakePlatformLibraryLoader(), kDriverLibraryName);
  ASSERT_EQ(sameName.Load(true), 1);
  EXPECT_EQ(sameName.GetDriverVer(0, 0), 1) << "the planted copy was loaded";
  sameName.Release();

  CameraDriver onlyHere(MakePlatformLibraryLoader(), PROBE_PLANTED_ONLY_NAME);
  int32_t typeCode = -1;
  EXPECT_EQ(onlyHere.OpenCamera(&typeCode, "COM1"), nullptr);
  EXPECT_EQ(onlyHere.refCount(), 0);
  EXPECT_FALSE(onlyHere.isLoaded());
  ChangeDirectory(ProbeFolder("search").c_str());
}

#if !defined(_WIN32)
// LD_LIBRARY_PATH as the binding reads it at each load, for the length of a
// test (the system loader keeps the value the process started with).
class SearchPathForTest {
 public:
  explicit SearchPathForTest(const char* value) {
    const char* old = std::getenv("LD_LIBRARY_PATH");
    hadValue_ = old != nullptr;
    if (hadValue_) old_ = old;
    setenv("LD_LIBRARY_PATH", value, 1);
  }
  ~SearchPathForTest() {
    if (hadValue_) setenv("LD_LIBRARY_PATH", old_.c_str(), 1);
    else unsetenv("LD_LIBRARY_PATH");
  }
  SearchPathForTest(const SearchPathForTest&) = delete;
  SearchPathForTest& operator=(const SearchPathForTest&) = delete;

 private:
  bool hadValue_ = false;
  std::string old_;
};

bool HasRelativeElement(const char* searchPath) {
  if (searchPath == nullptr) return false;
  const std::string text = std::string(":") + searchPath;
  for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1))
    if (at + 1 < text.size() && text[at + 1] != '/' && text[at + 1] != ':') return true;
  return false;
}

// Run from search/: "../planted" names the planted folder. Started with a
// relative element (the runs in CMakeLists.txt), the test takes the
// variable as it is; otherwise it gives the binding one beside an empty
// element, which the binding searches itself.
TEST(PlatformBinding, RelativeElementIsAFolderOfTheUsers) {
  std::unique_ptr<SearchPathForTest> searchPath;
  if (!HasRelativeElement(std::getenv("LD_LIBRARY_PATH")))
    searchPath = std::make_unique<SearchPathForTest>(":../planted");
  CameraDriver onlyThere(MakePlatformLibraryLoader(), PROBE_PLANTED_ONLY_NAME);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(onlyThere.Load(true), 1) << ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(onlyThere.GetDriverVer(0, 0), 2);
  onlyThere.Release();
}

// A failed search says which empty elements it left out, and a relative
// element alone leaves nothing out.
TEST(PlatformBinding, FailedSearchSaysWhichElementsItSkipped) {
  const struct {
    const char* searchPath;
    const char* said;  // null: nothing about skipping
  } cases[] = {
      {"/nonexistent:", "its empty element skipped: it would mean the current directory"},
      {":/nonexistent:", "its 2 empty elements skipped: they would mean the current directory"},
      {"::", "its 3 empty elements skipped"},
      {"/nonexistent", nullptr},
      {"../nonexistent:/nonexistent", nullptr},
  };
  for (const auto& c : cases) {
    SearchPathForTest searchPath(c.searchPath);
    CameraDriver driver(MakePlatformLibraryLoader(), "zelcamera-not-installed-here");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(driver.Load(true), 0) << c.searchPath;
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (c.said != nullptr)
      EXPECT_NE(said.find(c.said), std::string::npos) << c.searchPath << ": " << said;
    else
      EXPECT_EQ(said.find("skipped"), std::string::npos) << c.searchPath << ": " << said;
    EXPECT_NE(said.find("never the current directory unless LD_LIBRARY_PATH names it"),
              std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// One binding that searches again, the variable changed in between, says
// what the search it reports skipped, not an earlier one.
TEST(PlatformBinding, EachFailedSearchSaysWhatItSkippedItself) {
  CameraDriver driver(MakePlatformLibraryLoader(), "zelcamera-not-installed-here");
  const struct {
    const char* searchPath;
    bool skipped;
  } searches[] = {{":/nonexistent", true}, {"/nonexistent", false}, {"/nonexistent:", true}};
  for (const auto& search : searches) {
    SearchPathForTest searchPath(search.searchPath);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(driver.Load(true), 0) << search.searchPath;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("skipped") != std::string::npos, search.skipped)
        << search.searchPath << ": " << said;
  }
}
#endif

#if defined(_WIN32)
// PATH as the process has it for the length of a test: value before the
// process's own, or in its place.
class PathForTest {
 public:
  enum Mode { kBefore, kInstead };
  explicit PathForTest(const std::string& value, Mode mode = kBefore) {
    char old[32767] = {};
    hadPath_ = GetEnvironmentVariableA("PATH", old, sizeof old) > 0;
    old_ = old;
    SetEnvironmentVariableA("PATH", (mode == kBefore ? value + ";" + old_ : value).c_str());
  }
  ~PathForTest() { SetEnvironmentVariableA("PATH", hadPath_ ? old_.c_str() : nullptr); }

 private:
  bool hadPath_ = false;
  std::string old_;
};

TEST(PlatformBinding, CopyInAPathFolderIsFoundAfterTheApplicationsFolder) {
  PathForTest path(ProbeFolder("path"));
  CameraDriver onlyThere(MakePlatformLibraryLoader(), "zelcamera_path_only.dll");
  ASSERT_EQ(onlyThere.Load(true), 1) << "a driver installed into a PATH folder must be found";
  EXPECT_EQ(onlyThere.GetDriverVer(0, 0), 4);
  onlyThere.Release();

  // The same name beside the application wins.
  CameraDriver sameName(MakePlatformLibraryLoader(), kDriverLibraryName);
  ASSERT_EQ(sameName.Load(true), 1);
  EXPECT_EQ(sameName.GetDriverVer(0, 0), 1);
  sameName.Release();
}

TEST(PlatformBinding, EmptyOrRelativePathElementsAreNotTheCurrentDirectory) {
  ChangeDirectory(ProbeFolder("planted").c_str());
  {
    PathForTest path(";.;planted;..\\planted");
    CameraDriver onlyHere(MakePlatformLibraryLoader(), PROBE_PLANTED_ONLY_NAME);
    int32_t typeCode = -1;
    EXPECT_EQ(onlyHere.OpenCamera(&typeCode, "COM1"), nullptr);
    EXPECT_FALSE(onlyHere.isLoaded());
  }
  // Each on its own, so that none hides behind another. "Z:" and "Z:dir"
  // name a folder relative to the current directory of drive Z.
  char current[MAX_PATH] = {};
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 2u);
  const std::string drive(current, 2);
  for (const std::string& element :
       {std::string("."), std::string(".\\"), std::string("\".\""), std::string("..\\planted"),
        std::string("planted\\..\\..\\planted"), drive, drive + ".", drive + "..\\planted"}) {
    PathForTest path(element);
    CameraDriver onlyHere(MakePlatformLibraryLoader(), PROBE_PLANTED_ONLY_NAME);
    EXPECT_EQ(onlyHere.Load(true), 0) << "PATH element " << element;
    EXPECT_FALSE(IsResident(ProbeFile("planted", PROBE_PLANTED_ONLY_NAME))) << "PATH element " << element;
    if (onlyHere.isLoaded()) onlyHere.Release();
  }
  ChangeDirectory(ProbeFolder("search").c_str());
}

// A name with a folder but no root ("planted\\zelcamera.dll", or on a
// drive, "Z:planted\\zelcamera.dll") would be found from the current
// directory: it is refused and nothing is loaded from there; the same file
// by its full path loads.
TEST(PlatformBinding, ARelativePathWithAFolderIsNeverLoaded) {
  const std::string planted = ProbeFolder("planted");
  const std::string root = planted.substr(0, planted.rfind('\\'));
  const std::string copy = ProbeFile("planted", PROBE_PLANTED_ONLY_NAME);
  ChangeDirectory(root.c_str());
  char current[MAX_PATH] = {};
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 2u);
  const std::string drive(current, 2);
  const std::string name = PROBE_PLANTED_ONLY_NAME;
  for (const std::string& relative : {"planted\\" + name, "planted/" + name, ".\\planted\\" + name,
                                      "search\\..\\planted\\" + name, drive + "planted\\" + name}) {
    CameraDriver driver(MakePlatformLibraryLoader(), relative);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(driver.Load(true), 0) << relative;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("a relative path is not loaded"), std::string::npos) << relative << ": " << said;
    EXPECT_FALSE(IsResident(copy)) << relative;
    if (driver.isLoaded()) driver.Release();
  }
  CameraDriver byFullPath(MakePlatformLibraryLoader(), copy);
  ASSERT_EQ(byFullPath.Load(true), 1);
  EXPECT_EQ(byFullPath.GetDriverVer(0, 0), 2);
  byFullPath.Release();
  ChangeDirectory(ProbeFolder("search").c_str());
}

// A folder of the test's own under the temporary folder, removed with what
// it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    path_ = std::string(temporary) + "zelcam-loader-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~ScratchFolder() {
    for (const std::string& file : files_) DeleteFileA(file.c_str());
    RemoveDirectoryA(path_.c_str());
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& content) {
    const std::string file = path_ + "\\" + name;
    std::ofstream(file, std::ios::binary) << content;
    files_.push_back(file);
    return file;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// How an installer may write a PATH folder: as it is, in quotes, with a
// closing backslash. Each is that folder.
TEST(PlatformBinding, PathFolderIsFoundInEachWritingOfIt) {
  const std::string folder = ProbeFolder("path");
  for (const std::string& element : {folder, "\"" + folder + "\"", folder + "\\"}) {
    PathForTest path(element);
    CameraDriver onlyThere(MakePlatformLibraryLoader(), "zelcamera_path_only.dll");
    ASSERT_EQ(onlyThere.Load(true), 1) << "PATH element " << element;
    EXPECT_EQ(onlyThere.GetDriverVer(0, 0), 4) << "PATH element " << element;
    onlyThere.Release();
  }
}

// A file of the driver's name that is no library (another architecture, a
// broken copy) leaves the search going on to the next folder.
TEST(PlatformBinding, ACopyThatDoesNotLoadDoesNotEndTheSearch) {
  ScratchFolder broken;
  broken.Write("zelcamera_path_only.dll", "MZ but not a library");
  PathForTest path(broken.path() + ";" + ProbeFolder("path"));
  CameraDriver driver(MakePlatformLibraryLoader(), "zelcamera_path_only.dll");
  ASSERT_EQ(driver.Load(true), 1) << driver.refCount();
  EXPECT_EQ(driver.GetDriverVer(0, 0), 4);
  driver.Release();
}

// The driver found, its own dependency lying only in the current
// directory: it does not load, as the current directory is no place for
// any library. With the dependency's folder on PATH it does.
TEST(PlatformBinding, ADependencyOnlyInTheCurrentDirectoryIsNotTaken) {
  const std::string dependency = ProbeFile("planted", "zelcamera_dependency.dll");
  ChangeDirectory(ProbeFolder("planted").c_str());
  {
    CameraDriver driver(MakePlatformLibraryLoader(), "zelcamera_needs_dependency.dll");
    EXPECT_EQ(driver.Load(true), 0);
    EXPECT_FALSE(IsResident(dependency));
    if (driver.isLoaded()) driver.Release();
  }
  ChangeDirectory(ProbeFolder("search").c_str());
  PathForTest path(ProbeFolder("planted"));
  CameraDriver driver(MakePlatformLibraryLoader(), "zelcamera_needs_dependency.dll");
  ASSERT_EQ(driver.Load(true), 1) << "the probe itself must load";
  EXPECT_EQ(driver.GetDriverVer(0, 0), 5);
  driver.Release();
  EXPECT_FALSE(IsResident(dependency));
}

// A driver installed into the system folder (where a maker's installer may
// put it) is found there.
TEST(PlatformBinding, CopyInTheSystemFolderIsFound) {
  char system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
  const std::string name = "zelcamera_system_" + std::to_string(GetCurrentProcessId()) + ".dll";
  const std::string copy = std::string(system) + "\\" + name;
  if (!CopyFileA(ProbeFile("path", "zelcamera_path_only.dll").c_str(), copy.c_str(), TRUE))
    GTEST_SKIP() << "the system folder is not writable here: " << GetLastError();
  struct Removed {
    std::string file;
    ~Removed() { DeleteFileA(file.c_str()); }
  } removed{copy};
  // PATH usually names the system folder too; here it does not.
  PathForTest path(ProbeFolder("partial"), PathForTest::kInstead);
  CameraDriver driver(MakePlatformLibraryLoader(), name);
  ASSERT_EQ(driver.Load(true), 1);
  EXPECT_EQ(driver.GetDriverVer(0, 0), 4);
  driver.Release();
}
#endif

TEST(PlatformBinding, MissingLibraryFailsTheOpen) {
  CameraDriver driver(MakePlatformLibraryLoader(), "zelcamera-not-installed-here");
  int32_t typeCode = -1;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(driver.OpenCamera(&typeCode, "COM1"), nullptr);
  // One line on the terminal: which name, how it was searched, and why not.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("\"zelcamera-not-installed-here\""), std::string::npos) << said;
  EXPECT_NE(said.find("never the current directory"), std::string::npos) << said;
#if !defined(_WIN32)
  EXPECT_NE(said.find("cannot open shared object file"), std::string::npos) << said;
#else
  EXPECT_NE(said.find("error "), std::string::npos) << said;
#endif
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(driver.refCount(), 0);
  EXPECT_EQ(driver.CloseCamera(nullptr), 0);
}

TEST(PlatformBinding, MissingExportIsNeverCalled) {
  CameraDriver driver(MakePlatformLibraryLoader(), ProbeFile("partial", kDriverLibraryName));
  int32_t typeCode = -1;
  ::testing::internal::CaptureStderr();
  ZelCamHandle camera = driver.OpenCamera(&typeCode, "COM1");
  driver.OpenCamera(&typeCode, "COM2");  // the table is not built again: nothing more said
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("lacks zelCamGetVerCode;"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  driver.Release();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(driver.entry(DriverEntry::GetVerCode), nullptr);
  EXPECT_EQ(driver.GetVerCode(camera, nullptr), 0);
  EXPECT_EQ(driver.GetDriverVer(0, 0), 3);
  EXPECT_EQ(driver.CloseCamera(camera), 1);
}

}  // namespace
}  // namespace zelcam
