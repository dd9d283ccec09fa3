// The stand-in driver, loaded through the panel's binding, talking to the
// camera emulator over real pseudo-terminals.
#include <gtest/gtest.h>

#include <stdlib.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/camera_driver.h"
#include "control/camera_param_block.h"
#include "serial/serial_port.h"
#include "standin/camera_link.h"
#include "standin/driver_errors.h"
#include "standin/port_map.h"
#include "support/build_tree.h"
#include "support/emulator_process.h"

namespace zelcam::testing {
namespace {

using sim::DriverError;

void SetEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());  // an empty value removes it
#else
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
#endif
}

// Where the emulator keeps the link to each port's terminal. On Linux the
// driver is pointed at the links; the Windows build, under Wine, opens
// \\.\COMn, which Wine maps to the same links (test.sh sets the map).
std::string LinkFolder(const TemporaryFolder& folder) {
#if defined(_WIN32)
  (void)folder;
  const char* links = std::getenv("ZELCAM_WINE_COM_DIR");
  return links != nullptr ? links : "";
#else
  return folder.path();
#endif
}

class DriverOverEmulator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
#if defined(_WIN32)
    if (std::getenv("ZELCAM_SIM_UNIX_EXECUTABLE") == nullptr || LinkFolder(folder).empty())
      GTEST_SKIP() << "no emulator: run from test.sh, which maps Wine's COM ports to it";
    for (const char* name : {"ZELCAM_COM1", "ZELCAM_COM2", "ZELCAM_COM3", "ZELCAM_COM4"})
      SetEnvironment(name, "");
#else
    SetEnvironment("ZELCAM_COM1", folder / "com1");
    SetEnvironment("ZELCAM_COM2", folder / "com2");
    // Never the machine's own serial ports.
    SetEnvironment("ZELCAM_COM3", folder / "no-such-device");
    SetEnvironment("ZELCAM_COM4", folder / "no-such-device");
#endif
    SetEnvironment("ZELCAM_TIMEOUT_MS", "");
#if defined(_WIN32)
    // Under Wine one emulator serves the run, started again only after a
    // test that gave it options of its own.
    if (!emulator.running() || !startedWith.empty()) {
      ASSERT_TRUE(StartEmulator()) << emulator.banner();
    }
    OpenAndCloseEveryCamera();
#else
    ASSERT_TRUE(StartEmulator()) << emulator.banner();
#endif
  }

  bool StartEmulator(std::vector<std::string> extra = {}) {
    const std::string links = LinkFolder(folder);
    std::vector<std::string> arguments = {
        "--camera", "COM1=ZC-L2048", "--camera", "COM2=ZC-L4096",
        "--link", "COM1=" + links + "/com1", "--link", "COM2=" + links + "/com2",
        "--state-dir", folder.path()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
#if defined(_WIN32)
    startedWith = extra;
#endif
    return emulator.Start(arguments);
  }

#if defined(_WIN32)
  // Back to the factory settings, as a fresh emulator would start.
  void OpenAndCloseEveryCamera() {
    for (const char* port : {"COM1", "COM2"}) {
      ZelCamHandle camera = Open(port);
      ASSERT_NE(camera, nullptr) << port << ": error " << driver.GetLastError();
      CameraParamBlock record{};
      driver.SetConfigParam(camera, PARAM_FACTORY, reinterpret_cast<ZelCamValue>(&record), 2);
      driver.CloseCamera(camera);
    }
  }
#endif

  // A test that stops half-way leaves no camera open for the next one (under
  // Wine the stand-in and its cameras outlive each test).
  void TearDown() override {
    for (ZelCamHandle camera : opened) driver.CloseCamera(camera);
  }

  ZelCamHandle Open(const char* port) {
    int32_t typeCode = -1;
    ZelCamHandle camera = driver.OpenCamera(&typeCode, port);
    if (camera != nullptr) opened.push_back(camera);
    return camera;
  }

  CameraParamBlock Read(ZelCamHandle camera) {
    CameraParamBlock record{};
    EXPECT_EQ(driver.GetConfigParam(camera, PARAM_ALL, reinterpret_cast<ZelCamValue>(&record), 0), 1);
    return record;
  }

#if defined(_WIN32)
  // Never destroyed: the emulator ends with this process (and signalling it
  // from an exiting process under Wine would hang).
  static inline TemporaryFolder& folder = *new TemporaryFolder;
  static inline EmulatorProcess& emulator = *new EmulatorProcess;
  static inline std::vector<std::string> startedWith;  // its options beyond the cameras
#else
  TemporaryFolder folder;
  EmulatorProcess emulator;
#endif
  CameraDriver driver{MakePlatformLibraryLoader(), zelcam::testing::build_tree::kStandinLibrary};
  std::vector<ZelCamHandle> opened;
};

TEST_F(DriverOverEmulator, OpenIdentifiesTheCameraAndReadsItsRecord) {
  int32_t typeCode = -1;
  ZelCamHandle camera = driver.OpenCamera(&typeCode, "COM1");
  ASSERT_NE(camera, nullptr) << driver.GetLastError();
  EXPECT_EQ(typeCode, 0x2048);
  const char* name = nullptr;
  EXPECT_EQ(driver.GetTypeCode(camera, &name), 0x2048);
  EXPECT_STREQ(name, "ZC-L2048");
  EXPECT_EQ(driver.GetVerCode(camera, nullptr), 0x0103);

  const CameraParamBlock record = Read(camera);
  EXPECT_EQ(record.size, 168);
  EXPECT_EQ(record.headerWord, 65534);
  EXPECT_EQ(record.gain, 64);
  EXPECT_EQ(record.workMode, 1);
  EXPECT_EQ(record.frameRateIndex, 2);
  EXPECT_EQ(record.exposureLines, 1000);
  EXPECT_EQ(driver.CloseCamera(camera), 1);
}

struct SetCase {
  int32_t id;
  int32_t value;
  bool accepted;
};

std::ostream& operator<<(std::ostream& out, const SetCase& c) {
  return out << "id " << c.id << " value " << c.value;
}

class SetOverTheLine : public DriverOverEmulator, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetOverTheLine, AcceptedValuesReachTheCameraRefusedOnesChangeNothing) {
  const SetCase c = GetParam();
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr);
  const CameraParamBlock before = Read(camera);
  const int32_t result = driver.SetConfigParam(camera, c.id, c.value, 0);
  const CameraParamBlock after = Read(camera);
  const auto word = [&](const CameraParamBlock& r) {
    switch (c.id) {
      case PARAM_GAIN: return r.gain;
      case PARAM_WORK_MODE: return r.workMode;
      case PARAM_EXPOSURE: return r.exposureLines;
      default: return r.frameRateIndex;
    }
  };
  if (c.accepted) {
    EXPECT_EQ(result, 1);
    EXPECT_EQ(word(after), c.value);
  } else {
    EXPECT_NE(result, 1);
    EXPECT_EQ(driver.GetLastError(), sim::kErrValueRefused);
    EXPECT_EQ(word(after), word(before));
  }
  driver.CloseCamera(camera);
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, SetOverTheLine,
    ::testing::Values(SetCase{PARAM_GAIN, 1023, true}, SetCase{PARAM_GAIN, 1024, false},
                      SetCase{PARAM_WORK_MODE, 2, true}, SetCase{PARAM_WORK_MODE, 3, false},
                      SetCase{PARAM_FRAME_RATE, 7, true}, SetCase{PARAM_FRAME_RATE, 8, false},
                      SetCase{PARAM_EXPOSURE, 1616, true}, SetCase{PARAM_EXPOSURE, 1617, false}));

TEST_F(DriverOverEmulator, UnknownParameterIsRefused) {
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(driver.SetConfigParam(camera, 77, 1, 0), 1);
  EXPECT_EQ(driver.GetLastError(), sim::kErrUnknownParam);
  driver.CloseCamera(camera);
}

TEST_F(DriverOverEmulator, RangeFollowsModeAndFrameRateAndConversionsUseTheLinePeriod) {
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr);
  int32_t low = 0, high = 0;
  EXPECT_EQ(driver.CalExposeRange(camera, &low, &high), 1);
  EXPECT_EQ(low, 2);
  EXPECT_EQ(high, 1616);
  ASSERT_EQ(driver.SetConfigParam(camera, PARAM_FRAME_RATE, 7, 0), 1);
  driver.CalExposeRange(camera, &low, &high);
  EXPECT_EQ(high, 664);
  ASSERT_EQ(driver.SetConfigParam(camera, PARAM_WORK_MODE, 2, 0), 1);
  driver.CalExposeRange(camera, &low, &high);
  EXPECT_EQ(low, 50);
  EXPECT_EQ(high, 5000);

  EXPECT_EQ(driver.CalExposeTime(camera, 100), 2000);  // 20 us a line
  EXPECT_EQ(driver.CalExposeLine(camera, 2009), 100);
  EXPECT_EQ(driver.CalExposeLine(camera, 2010), 101);  // to the nearest line
  driver.CloseCamera(camera);
}

TEST_F(DriverOverEmulator, StoredSettingsSurviveAnEmulatorRestart) {
  // The store is the emulator's durable write (two fsyncs), which a disk
  // that other programs keep busy has been seen to hold past two default
  // deadlines: what is stored is tested here, not how fast.
  SetEnvironment("ZELCAM_TIMEOUT_MS", "5000");
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 321, 0), 1);
  ASSERT_EQ(driver.SetConfigParam(camera, PARAM_WORK_MODE, 2, 0), 1);
  ASSERT_EQ(driver.MemorizeParam(camera), 1);
  ASSERT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 5, 0), 1);  // not stored
  ASSERT_EQ(driver.CloseCamera(camera), 1);

  emulator.Kill();
  ASSERT_TRUE(StartEmulator()) << emulator.banner();
  camera = Open("COM1");
  ASSERT_NE(camera, nullptr) << "error " << driver.GetLastError() << "\n" << emulator.banner();
  const CameraParamBlock record = Read(camera);
  EXPECT_EQ(record.gain, 321);
  EXPECT_EQ(record.workMode, 2);
  driver.CloseCamera(camera);
}

TEST_F(DriverOverEmulator, FactoryRestoreLeavesTheFactorySettingsInTheRecord) {
  ZelCamHandle camera = Open("COM2");
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 900, 0), 1);
  CameraParamBlock record{};
  record.size = 168;
  ASSERT_EQ(driver.SetConfigParam(camera, PARAM_FACTORY, reinterpret_cast<ZelCamValue>(&record), 2), 1);
  EXPECT_EQ(record.gain, 64);
  EXPECT_EQ(record.workMode, 1);
  EXPECT_EQ(record.exposureLines, 2500);  // 20 ms at 8 us a line
  EXPECT_EQ(Read(camera).gain, 64) << "the camera itself holds them too";
  driver.CloseCamera(camera);
}

TEST_F(DriverOverEmulator, TwoCamerasOnTwoPortsWorkAtOnce) {
  ZelCamHandle first = Open("COM1");
  ZelCamHandle second = Open("COM2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  ASSERT_EQ(driver.SetConfigParam(second, PARAM_GAIN, 777, 0), 1);
  EXPECT_EQ(Read(first).gain, 64);
  EXPECT_EQ(Read(second).gain, 777);
  const char* firstName = nullptr;
  const char* secondName = nullptr;
  driver.GetTypeCode(first, &firstName);
  driver.GetTypeCode(second, &secondName);
  EXPECT_STREQ(firstName, "ZC-L2048");
  EXPECT_STREQ(secondName, "ZC-L4096");
  EXPECT_EQ(driver.GetLinkStatus(1), 1);
  EXPECT_EQ(driver.GetLinkStatus(3), 0);
  driver.CloseCamera(first);
  driver.CloseCamera(second);
}

#if defined(_WIN32)
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#endif

struct BadOpen {
  const char* port;
  int32_t error;
  const char* com4Device = nullptr;  // what ZELCAM_COM4 names; "@file": a plain file
};

std::ostream& operator<<(std::ostream& out, const BadOpen& c) {
  return out << "'" << c.port << "'" << (c.com4Device ? std::string(" on ") + c.com4Device : "");
}

class OpenFails : public DriverOverEmulator, public ::testing::WithParamInterface<BadOpen> {};

TEST_P(OpenFails, WithTheDocumentedError) {
  if (const char* device = GetParam().com4Device) {
    std::string path = device;
    if (path == "@file") {
      path = folder / "plain-file";
      std::ofstream(path) << "not a terminal";
    }
    SetEnvironment("ZELCAM_COM4", path);
  }
  int32_t typeCode = -1;
  EXPECT_EQ(driver.OpenCamera(&typeCode, GetParam().port), nullptr);
  int32_t error = GetParam().error;
#if defined(_WIN32)
  // Wine opens a COM port whose device is missing (it falls back to a
  // serial device of its own) and only then finds no line state there.
  if (error == sim::kErrPortOpen && RunningUnderWine()) error = sim::kErrNotSerial;
#endif
  EXPECT_EQ(driver.GetLastError(), error);
  EXPECT_EQ(typeCode, -1);
}

INSTANTIATE_TEST_SUITE_P(Ports, OpenFails,
                         ::testing::Values(BadOpen{"COM5", sim::kErrBadPortName},
                                           BadOpen{"com1", sim::kErrBadPortName},
                                           BadOpen{"", sim::kErrBadPortName},
                                           BadOpen{"COM1 ", sim::kErrBadPortName},
                                           BadOpen{"COM3", sim::kErrPortOpen},
                                           // Only a terminal is a serial port.
                                           BadOpen{"COM4", sim::kErrNotSerial, "@file"}
#if !defined(_WIN32)
                                           ,
                                           BadOpen{"COM4", sim::kErrNotSerial, "/dev/null"},
                                           BadOpen{"COM4", sim::kErrNotSerial, "/tmp"}
#endif
                                           ));

// A closed camera's handle never comes back as another camera's.
TEST_F(DriverOverEmulator, AClosedHandleStaysClosed) {
  std::vector<ZelCamHandle> seen;
  for (int round = 0; round < 5; ++round) {
    ZelCamHandle camera = Open(round % 2 == 0 ? "COM1" : "COM2");
    ASSERT_NE(camera, nullptr);
    for (ZelCamHandle old : seen) {
      EXPECT_NE(camera, old);
      const char* name = nullptr;
      EXPECT_EQ(driver.GetTypeCode(old, &name), 0);
      EXPECT_EQ(driver.GetLastError(), sim::kErrNotOpen);
      EXPECT_EQ(name, nullptr);
    }
    seen.push_back(camera);
    ASSERT_EQ(driver.CloseCamera(camera), 1);
  }
}

TEST_F(DriverOverEmulator, AValueWiderThan32BitsIsRefusedNotCut) {
  if constexpr (sizeof(ZelCamValue) > 4) {
    ZelCamHandle camera = Open("COM1");
    ASSERT_NE(camera, nullptr);
    const ZelCamValue wide = static_cast<ZelCamValue>((int64_t{1} << 32) + 5);
    EXPECT_NE(driver.SetConfigParam(camera, PARAM_GAIN, wide, 0), 1);
    EXPECT_EQ(driver.GetLastError(), sim::kErrBadArgument);
    EXPECT_EQ(Read(camera).gain, 64) << "nothing reached the camera";
    driver.CloseCamera(camera);
  }
}

TEST_F(DriverOverEmulator, SecondOpenOfAPortIsRefused) {
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(Open("COM1"), nullptr);
  EXPECT_EQ(driver.GetLastError(), sim::kErrPortBusy);
  driver.CloseCamera(camera);
  EXPECT_EQ(driver.CloseCamera(camera), 0) << "closed already";
  EXPECT_EQ(driver.GetLastError(), sim::kErrNotOpen);
}

// Below the driver's own record of its cameras, at the device: a second
// open is refused while the first holds it, and the first goes on working.
TEST_F(DriverOverEmulator, ASecondOpenOfTheDeviceIsBusyUntilTheFirstCloses) {
  const std::string device = sim::DeviceForPort(1);
  std::unique_ptr<sim::SerialPort> first, second;
  ASSERT_EQ(sim::SerialPort::Open(device, sim::kDefaultBaudRate, first), sim::SerialResult::Ok);
  EXPECT_EQ(sim::SerialPort::Open(device, sim::kDefaultBaudRate, second), sim::SerialResult::Busy);
  EXPECT_EQ(second, nullptr);
  {
    sim::CameraLink link(std::move(first), sim::LinkTiming{});
    std::vector<uint8_t> reply;
    EXPECT_EQ(link.Transact(sim::Command::LinePeriod, {}, reply), sim::kErrNone);
  }
  EXPECT_EQ(sim::SerialPort::Open(device, sim::kDefaultBaudRate, second), sim::SerialResult::Ok);
}

#if !defined(_WIN32)
// Another program with the stand-in, as a child process with a binding of
// its own: it does what it is told, one letter at a time, and answers each
// with a line. o: open the port ("1", or "0 <error>"); s: set gain 300
// (the result); g: the gain read back; c: close (the result); r: open the
// port's device as a program that takes no lock would ("opened", or the
// error's name); e: end the program normally, its camera left open as the
// panel leaves it (no answer).
// As a user, it runs as nobody when the test runs as root, who passes a
// terminal's exclusive mode where a user does not.
class OtherProgram {
 public:
  enum class As { Test, User };
  explicit OtherProgram(const char* port, As as = As::Test) {
    const bool asNobody = as == As::User && geteuid() == 0;
    std::string library = zelcam::testing::build_tree::kStandinLibrary;
    if (asNobody && !CopyForNobody(library)) return;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      if (asNobody && !BecomeNobody(port)) _exit(1);
      Serve(library, port, toChild[0], fromChild[1]);
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    commands_ = toChild[1];
    answers_ = fromChild[0];
  }
  ~OtherProgram() {
    if (commands_ >= 0) close(commands_);  // the child ends when its input does
    if (answers_ >= 0) close(answers_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    if (!copy_.empty()) {
      unlink((copy_ + "/" + kCopyName).c_str());
      rmdir(copy_.c_str());
    }
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  std::string Ask(char command) {
    if (write(commands_, &command, 1) != 1) return "no program";
    std::string answer;
    char c;
    while (read(answers_, &c, 1) == 1 && c != '\n') answer += c;
    return answer;
  }
  // Tells it to end normally and waits for it.
  void End() {
    const char command = 'e';
    if (write(commands_, &command, 1) == 1) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Ends it at once, as a crash would: nothing of it closes the camera.
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  static constexpr uid_t kNobody = 65534;

 private:
  static constexpr const char* kCopyName = "libzelcamera.so";

  // The stand-in where nobody can read it: the build tree may lie where
  // only root can (a clone under /root, mode 700), so a copy in a folder
  // of nobody's own, which this process removes again.
  bool CopyForNobody(std::string& library) {
    char folder[] = "/tmp/zelcam-nobody-XXXXXX";
    if (mkdtemp(folder) == nullptr) return false;
    copy_ = folder;
    const std::string copy = copy_ + "/" + kCopyName;
    {
      std::ifstream in(library, std::ios::binary);
      std::ofstream out(copy, std::ios::binary);
      out << in.rdbuf();
      if (!in || !out) return false;
    }
    if (chown(folder, kNobody, kNobody) != 0 || chown(copy.c_str(), kNobody, kNobody) != 0)
      return false;
    library = copy;
    return true;
  }

  // The port's terminal, which root made, open to all, and no more root.
  static bool BecomeNobody(const char* port) {
    const std::string variable = std::string("ZELCAM_") + port;
    const char* link = std::getenv(variable.c_str());
    char device[PATH_MAX];
    if (link == nullptr || realpath(link, device) == nullptr) return false;
    return chmod(device, 0666) == 0 && setenv(variable.c_str(), device, 1) == 0 &&
           setgid(kNobody) == 0 && setuid(kNobody) == 0;
  }

  static void Serve(const std::string& library, const char* port, int commands, int answers) {
    CameraDriver driver{MakePlatformLibraryLoader(), library};
    ZelCamHandle camera = nullptr;
    char command;
    while (read(commands, &command, 1) == 1) {
      std::string answer;
      if (command == 'o') {
        int32_t typeCode = -1;
        camera = driver.OpenCamera(&typeCode, port);
        answer = camera != nullptr ? "1" : "0 " + std::to_string(driver.GetLastError());
      } else if (command == 's') {
        answer = std::to_string(driver.SetConfigParam(camera, PARAM_GAIN, 300, 0));
      } else if (command == 'g') {
        int32_t gain = -1;
        driver.GetConfigParam(camera, PARAM_GAIN, reinterpret_cast<ZelCamValue>(&gain), 0);
        answer = std::to_string(gain);
      } else if (command == 'c') {
        answer = std::to_string(driver.CloseCamera(camera));
      } else if (command == 'e') {
        std::exit(0);  // static destructors and all, unlike the _exit at the end
      } else if (command == 'r') {
        const int fd = open(std::getenv((std::string("ZELCAM_") + port).c_str()),
                            O_RDWR | O_NOCTTY | O_NONBLOCK);
        answer = fd >= 0 ? "opened" : errno == EBUSY ? "EBUSY" : std::strerror(errno);
        if (fd >= 0) close(fd);
      }
      answer += '\n';
      if (write(answers, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
        return;
    }
  }

  pid_t pid_ = -1;
  int commands_ = -1;
  int answers_ = -1;
  std::string copy_;  // the folder of nobody's copy, when there is one
};

const std::string kBusy = "0 " + std::to_string(sim::kErrPortBusy);

TEST_F(DriverOverEmulator, TwoProgramsNeverShareAPort) {
  OtherProgram other("COM1");
  ASSERT_EQ(other.Ask('o'), "1");
  EXPECT_EQ(Open("COM1"), nullptr) << "a second program on a port in use";
  EXPECT_EQ(driver.GetLastError(), sim::kErrPortBusy);
  // The refused open left the first program's line as it was.
  EXPECT_EQ(other.Ask('s'), "1");
  EXPECT_EQ(other.Ask('g'), "300");
  EXPECT_EQ(other.Ask('c'), "1");

  // Once it has closed, the port is free; and now the other program is
  // the one refused.
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr) << "error " << driver.GetLastError();
  EXPECT_EQ(Read(camera).gain, 300);
  EXPECT_EQ(other.Ask('o'), kBusy);
  EXPECT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 64, 0), 1);
  driver.CloseCamera(camera);
  EXPECT_EQ(other.Ask('o'), "1");
  EXPECT_EQ(other.Ask('c'), "1");
}

TEST_F(DriverOverEmulator, APortIsFreeAgainWhenTheProgramHoldingItDies) {
  OtherProgram other("COM1");
  ASSERT_EQ(other.Ask('o'), "1");
  EXPECT_EQ(Open("COM1"), nullptr);
  EXPECT_EQ(driver.GetLastError(), sim::kErrPortBusy);
  other.Kill();
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr) << "error " << driver.GetLastError();
  EXPECT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 100, 0), 1);
  driver.CloseCamera(camera);
}

// A program that takes no lock is kept off too, by the terminal's exclusive
// mode (which root passes).
TEST_F(DriverOverEmulator, AProgramThatTakesNoLockCannotOpenAPortInUse) {
  OtherProgram user("COM1", OtherProgram::As::User);
  ASSERT_EQ(user.Ask('r'), "opened");
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr) << "error " << driver.GetLastError();
  EXPECT_EQ(user.Ask('r'), "EBUSY");
  // The emulator, which ends the mode of a program that died, leaves a live
  // one's alone: it looks before it takes each request, so the second of
  // two round trips comes after a look.
  Read(camera);
  Read(camera);
  EXPECT_EQ(user.Ask('r'), "EBUSY");
  driver.CloseCamera(camera);
  EXPECT_EQ(user.Ask('r'), "opened");
}

// An open refused because the port is in use leaves the holder's claim
// whole: the terminal's exclusive mode is the holder's, not the refused
// program's to end.
TEST_F(DriverOverEmulator, ARefusedOpenLeavesTheHoldersExclusiveMode) {
  // The holder is the other program: a child forked after this process
  // opened the port would share its binding's table of open ports.
  OtherProgram holder("COM1");
  ASSERT_EQ(holder.Ask('o'), "1");
  EXPECT_EQ(Open("COM1"), nullptr);
  EXPECT_EQ(driver.GetLastError(), sim::kErrPortBusy);
  OtherProgram user("COM1", OtherProgram::As::User);
  EXPECT_EQ(user.Ask('r'), "EBUSY");
  EXPECT_EQ(holder.Ask('c'), "1");
}

// The claim ends with the program, however it ends: a user's program, which
// the terminal's exclusive mode would stop, gets the port afterwards. A
// closed port is free at once; a dead program's is freed by the emulator,
// which looks at its terminals several times a second.
struct HolderEnd {
  const char* name;
  bool killed;
};

std::ostream& operator<<(std::ostream& out, const HolderEnd& c) { return out << c.name; }

class PortAfterAProgram : public DriverOverEmulator,
                          public ::testing::WithParamInterface<HolderEnd> {};

TEST_P(PortAfterAProgram, IsFreeForAUser) {
  OtherProgram holder("COM1");
  ASSERT_EQ(holder.Ask('o'), "1");
  if (GetParam().killed) {
    holder.Kill();
  } else {
    ASSERT_EQ(holder.Ask('c'), "1");
  }
  OtherProgram user("COM1", OtherProgram::As::User);
  std::string answer = user.Ask('o');
  // Waits for the emulator's next look, not for a speed: up to 30 s.
  for (int round = 0; GetParam().killed && answer == kBusy && round < 1500; ++round) {
    usleep(20 * 1000);
    answer = user.Ask('o');
  }
  EXPECT_EQ(answer, "1");
  EXPECT_EQ(user.Ask('s'), "1");
  EXPECT_EQ(user.Ask('c'), "1");
}

INSTANTIATE_TEST_SUITE_P(Ends, PortAfterAProgram,
                         ::testing::Values(HolderEnd{"Closed", false}, HolderEnd{"Killed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The panel ends with its camera open. The port's terminal gets the settings
// back that it had before the open, here a typist's rather than the
// emulator's raw ones.
TEST_F(DriverOverEmulator, AProgramEndingWithItsCameraOpenPutsTheTerminalBack) {
  char device[PATH_MAX];
  ASSERT_NE(realpath((folder / "com1").c_str(), device), nullptr);
  const int typist = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(typist, 0);
  termios typed{};
  ASSERT_EQ(tcgetattr(typist, &typed), 0);
  typed.c_lflag |= ICANON | ECHO | ISIG;
  typed.c_oflag |= OPOST;
  ASSERT_EQ(tcsetattr(typist, TCSANOW, &typed), 0);
  termios found{};
  ASSERT_EQ(tcgetattr(typist, &found), 0);
  {
    OtherProgram program("COM1");
    ASSERT_EQ(program.Ask('o'), "1");
    termios opened{};
    ASSERT_EQ(tcgetattr(typist, &opened), 0);
    ASSERT_NE(opened.c_lflag, found.c_lflag) << "the open left the terminal as it was";
    program.End();
  }
  termios after{};
  ASSERT_EQ(tcgetattr(typist, &after), 0);
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(after.c_cflag, found.c_cflag);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, found.c_cc, sizeof after.c_cc), 0);
  close(typist);
}

TEST_F(DriverOverEmulator, AbsentCameraFailsTheOpenWithoutHanging) {
  // A line with nothing on the other end.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  SetEnvironment("ZELCAM_COM4", ptsname(master));
  EXPECT_EQ(Open("COM4"), nullptr);
  EXPECT_EQ(driver.GetLastError(), sim::kErrNoCamera);
  close(master);
}
#endif

TEST_F(DriverOverEmulator, EmulatorKilledMidSessionFailsCallsAndANewOpenWorksOnceItIsBack) {
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr);
  emulator.Kill();
  EXPECT_NE(driver.SetConfigParam(camera, PARAM_GAIN, 10, 0), 1);
  EXPECT_EQ(driver.GetLastError(), sim::kErrLink);
  CameraParamBlock record{};
  EXPECT_EQ(driver.GetConfigParam(camera, PARAM_ALL, reinterpret_cast<ZelCamValue>(&record), 0), 0);
  EXPECT_EQ(driver.CloseCamera(camera), 1);

  ASSERT_TRUE(StartEmulator());
  camera = Open("COM1");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 10, 0), 1);
  driver.CloseCamera(camera);
}

// A paced line: a gain set's request (15 bytes) and reply (8) cross a
// 2400 baud line in 96 ms; the reply never comes sooner.
TEST_F(DriverOverEmulator, PacedLineDeliversNoSoonerThanItsBytesCross) {
  emulator.Stop();
  ASSERT_TRUE(StartEmulator({"--pace-baud", "2400"}));
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr) << driver.GetLastError();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 100, 0), 1) << driver.GetLastError();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::microseconds(23 * 10 * 1000000 / 2400));
  driver.CloseCamera(camera);
}

// A camera's own settings memory takes time to write: with a write time
// beyond the reply deadline the store is reported late; with a deadline
// beyond it the same store succeeds, its settings in the memory.
TEST_F(DriverOverEmulator, AStoreWaitsForTheWriteTimeTheCameraIsGiven) {
  const struct {
    const char* deadlineMs;
    int32_t result;
    int32_t error;
  } cases[] = {{"1000", 0, sim::kErrTimeout}, {"10000", 1, sim::kErrNone}};
  int32_t gain = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deadlineMs);
    emulator.Stop();
    // Two attempts of 1 s end long before the first reply can come; the
    // open and the gain set before the store have all of a second each.
    ASSERT_TRUE(StartEmulator({"--store-write-ms", "3000"})) << emulator.banner();
    SetEnvironment("ZELCAM_TIMEOUT_MS", c.deadlineMs);
    ZelCamHandle camera = Open("COM1");
    ASSERT_NE(camera, nullptr) << driver.GetLastError();
    ASSERT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, ++gain, 0), 1) << driver.GetLastError();
    EXPECT_EQ(driver.MemorizeParam(camera), c.result);
    const int32_t error = driver.GetLastError();
    driver.CloseCamera(camera);
    if (c.result != 1) {
      EXPECT_EQ(error, c.error);
      continue;
    }
    std::ifstream memory(folder / "COM1-ZC-L2048.memory");
    std::stringstream text;
    text << memory.rdbuf();
    EXPECT_NE(text.str().find("gain " + std::to_string(gain) + "\n"), std::string::npos)
        << text.str();
  }
  SetEnvironment("ZELCAM_TIMEOUT_MS", "");
}

// The reply deadline as the line keeps it. A camera that never answers
// fails the open after two whole deadlines (the first try and its retry),
// not sooner; the upper bound only catches a read that waits on well past
// its deadline, or for good.
TEST_F(DriverOverEmulator, ASilentCameraFailsTheOpenAfterTwoWholeDeadlines) {
  emulator.Stop();
  ASSERT_TRUE(StartEmulator({"--drop-every", "1"})) << emulator.banner();
  SetEnvironment("ZELCAM_TIMEOUT_MS", "300");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Open("COM1"), nullptr);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(driver.GetLastError(), sim::kErrNoCamera);
  EXPECT_GE(took, std::chrono::milliseconds(2 * 300));
  EXPECT_LT(took, std::chrono::milliseconds(2 * 300 + 2000));
  SetEnvironment("ZELCAM_TIMEOUT_MS", "");
}

// A reply is taken the moment it is there, however long the deadline: a
// read that waited out its timeout before handing over what came (as some
// serial layers do with some timeout settings) would take half a minute here.
TEST_F(DriverOverEmulator, AReplyIsTakenWhenItComesNotAtTheDeadline) {
  emulator.Stop();
  // Late enough that every read is waiting when its reply comes.
  ASSERT_TRUE(StartEmulator({"--delay-ms", "20"})) << emulator.banner();
  SetEnvironment("ZELCAM_TIMEOUT_MS", "10000");
  const auto start = std::chrono::steady_clock::now();
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr) << driver.GetLastError();
  EXPECT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 100, 0), 1) << driver.GetLastError();
  EXPECT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 101, 0), 1) << driver.GetLastError();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  driver.CloseCamera(camera);
  SetEnvironment("ZELCAM_TIMEOUT_MS", "");
}

struct FaultCase {
  const char* name;
  std::vector<std::string> options;
  int timeoutMs;  // the driver's reply deadline
  bool succeeds;
  int32_t error;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }

class LineFaults : public DriverOverEmulator, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LineFaults, OneRetryCoversOneLostOrDamagedReply) {
  emulator.Stop();
  ASSERT_TRUE(StartEmulator(GetParam().options));
  SetEnvironment("ZELCAM_TIMEOUT_MS", std::to_string(GetParam().timeoutMs));
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr) << driver.GetLastError();
  for (int i = 0; i < 4; ++i) {
    const int32_t result = driver.SetConfigParam(camera, PARAM_GAIN, 100 + i, 0);
    if (GetParam().succeeds) {
      EXPECT_EQ(result, 1) << i << ": error " << driver.GetLastError();
    } else {
      EXPECT_NE(result, 1) << i;
      EXPECT_EQ(driver.GetLastError(), GetParam().error);
    }
  }
  driver.CloseCamera(camera);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LineFaults,
    // A loaded machine (a sanitizer build among parallel tests and builds)
    // was seen to hold a process off a processor for close to 200 ms, and
    // the emulator serves a retry's request only after the slow reply it
    // is still delaying: the deadlines leave room for that many times over.
    // Each lost reply costs one whole deadline, hence the shorter one there.
    ::testing::Values(
        FaultCase{"EveryOtherReplyLost", {"--drop-every", "2"}, 600, true, 0},
        FaultCase{"EveryOtherReplyDamaged", {"--corrupt-every", "2"}, 600, true, 0},
        FaultCase{"SlowRepliesWithinTheDeadline", {"--delay-ms", "60"}, 1500, true, 0},
        FaultCase{"GainRefused", {"--refuse-param", "1"}, 600, false, sim::kErrValueRefused}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelcam::testing
