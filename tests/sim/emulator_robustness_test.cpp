// The emulator under hostile input and careless use: floods, unread
// replies, hang-ups, links and state folders it does not own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "control/camera_param_block.h"
#include "driver/camera_driver.h"
#include "protocol/frame_codec.h"
#include "support/build_tree.h"
#include "support/emulator_process.h"

namespace zelcam::testing {
namespace {

// The far end of a port, opened raw as a driver would, for writing whatever
// a test likes.
class RawLine {
 public:
  explicit RawLine(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    termios settings{};
    if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
      cfmakeraw(&settings);
      tcsetattr(fd_, TCSANOW, &settings);
    }
  }
  ~RawLine() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // Writes all of bytes, waiting while the line is full; false when stop is
  // set first.
  bool WriteAll(const std::vector<uint8_t>& bytes, const std::atomic<bool>& stop) {
    std::size_t done = 0;
    while (done < bytes.size() && !stop) {
      const ssize_t written = write(fd_, bytes.data() + done, bytes.size() - done);
      if (written > 0) {
        done += static_cast<std::size_t>(written);
      } else {
        pollfd entry{fd_, POLLOUT, 0};
        poll(&entry, 1, 50);
      }
    }
    return done == bytes.size();
  }

 private:
  int fd_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

// A memory figure of a process from /proc (VmRSS: resident now; VmHWM: the
// most it has ever had resident), in KiB.
long MemoryKiB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}
long ResidentKiB(pid_t pid) { return MemoryKiB(pid, "VmRSS"); }
long PeakResidentKiB(pid_t pid) { return MemoryKiB(pid, "VmHWM"); }

// The bytes the emulator has read from a port, from its --stats file; 0
// before the first request is answered.
unsigned long long BytesReadOnPort(const std::string& statsPath, const std::string& port) {
  std::istringstream lines(ReadFile(statsPath));
  std::string name, requestsWord, bytesInWord;
  unsigned long long requests = 0, bytesIn = 0;
  while (lines >> name >> requestsWord >> requests >> bytesInWord >> bytesIn) {
    if (name == port) return bytesIn;
    lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

// CPU time a process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

class EmulatorRobustness : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    setenv("ZELCAM_COM1", (folder / "com1").c_str(), 1);
    setenv("ZELCAM_COM2", (folder / "com2").c_str(), 1);
    unsetenv("ZELCAM_TIMEOUT_MS");
  }

  std::vector<std::string> TwoCameras(const std::string& stateDir) {
    return {"--camera", "COM1=ZC-L2048", "--camera", "COM2=ZC-L4096",
            "--link", "COM1=" + (folder / "com1"), "--link", "COM2=" + (folder / "com2"),
            "--state-dir", stateDir};
  }

  ZelCamHandle Open(const char* port) {
    int32_t typeCode = -1;
    return driver.OpenCamera(&typeCode, port);
  }

  TemporaryFolder folder;
  EmulatorProcess emulator;
  CameraDriver driver{MakePlatformLibraryLoader(), zelcam::testing::build_tree::kStandinLibrary};
};

// Megabytes of frame-start look-alikes on COM1 while COM2 is used: COM2
// answers every request within its deadline, and COM1 answers as soon as
// the flood stops.
TEST_F(EmulatorRobustness, AFloodOnOnePortLeavesTheOtherAnswering) {
  ASSERT_TRUE(emulator.Start(TwoCameras(folder.path()))) << emulator.banner();
  ZelCamHandle camera = Open("COM2");
  ASSERT_NE(camera, nullptr);

  std::atomic<bool> stop{false}, started{false}, done{false};
  std::thread flood([&] {
    RawLine line(folder / "com1");
    std::vector<uint8_t> garbage(64 * 1024);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = i % 2 ? 0xC8 : 0xA5;
    for (int round = 0; round < 64 && line.ok() && !stop; ++round) {
      line.WriteAll(garbage, stop);
      started = true;
    }
    started = true;
    done = true;
  });
  while (!started) std::this_thread::yield();
  // Sets on COM2 for as long as COM1 is flooded.
  int sent = 0, answered = 0;
  while ((!done || sent < 50) && sent < 5000) {
    ++sent;
    answered += driver.SetConfigParam(camera, PARAM_GAIN, sent % 1024, 0) == 1;
    if (answered != sent) break;
  }
  stop = true;
  flood.join();
  EXPECT_EQ(answered, sent) << "error " << driver.GetLastError();

  ZelCamHandle flooded = Open("COM1");
  EXPECT_NE(flooded, nullptr) << "error " << driver.GetLastError();
  driver.CloseCamera(flooded);
  driver.CloseCamera(camera);
}

// Requests whose replies nobody reads: the emulator keeps what a camera
// would, and the next client that does read is answered at once.
TEST_F(EmulatorRobustness, UnreadRepliesStayBounded) {
  std::vector<std::string> arguments = TwoCameras(folder.path());
  const std::string stats = folder / "stats";
  arguments.insert(arguments.end(), {"--stats", stats});
  ASSERT_TRUE(emulator.Start(arguments)) << emulator.banner();
  const long before = PeakResidentKiB(emulator.pid());
  {
    std::vector<uint8_t> requests;
    for (int i = 0; i < 60000; ++i) {
      const auto frame = sim::EncodeFrame({static_cast<uint8_t>(i), 0x02, {}});  // read record
      requests.insert(requests.end(), frame.begin(), frame.end());
    }
    RawLine line(folder / "com1");
    ASSERT_TRUE(line.ok());
    const std::atomic<bool> never{false};
    ASSERT_TRUE(line.WriteAll(requests, never));
    // Measured once the emulator has read every request, however long a
    // loaded machine takes: what it holds then is all it will ever hold for
    // them. (CTest's timeout covers an emulator that stops reading.)
    while (BytesReadOnPort(stats, "COM1") < requests.size())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // About 10 MB of replies asked for, none read; the high-water mark also
    // counts what was held for a while and given back. (Under
    // AddressSanitizer freed memory is held back on purpose, so resident
    // size says nothing.)
    if (!kSanitizedBuild) {
      EXPECT_LT(PeakResidentKiB(emulator.pid()) - before, 8 * 1024)
          << "peak before " << before << " KiB, resident now " << ResidentKiB(emulator.pid());
    }
  }
  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr) << "error " << driver.GetLastError();
  EXPECT_EQ(driver.SetConfigParam(camera, PARAM_GAIN, 7, 0), 1);
  driver.CloseCamera(camera);
}

TEST_F(EmulatorRobustness, ALinkPathHoldingAFileIsLeftAlone) {
  std::ofstream(folder / "com1") << "someone's notes";
  EXPECT_FALSE(emulator.Start(TwoCameras(folder.path())));
  EXPECT_NE(emulator.banner().find("is not a symbolic link"), std::string::npos) << emulator.banner();
  EXPECT_EQ(ReadFile(folder / "com1"), "someone's notes");
}

// Two emulators given one link path: the one that ends first leaves the
// other's link in place.
TEST_F(EmulatorRobustness, AnEmulatorRemovesOnlyItsOwnLink) {
  TemporaryFolder otherState;
  EmulatorProcess first;
  ASSERT_TRUE(first.Start(TwoCameras(folder.path()))) << first.banner();
  ASSERT_TRUE(emulator.Start(TwoCameras(otherState.path()))) << emulator.banner();
  char target[256] = {};
  ASSERT_GT(readlink((folder / "com1").c_str(), target, sizeof target - 1), 0);
  first.Stop();
  char after[256] = {};
  ASSERT_GT(readlink((folder / "com1").c_str(), after, sizeof after - 1), 0)
      << "the link of the emulator still running is gone";
  EXPECT_STREQ(after, target);
  ZelCamHandle camera = Open("COM1");
  EXPECT_NE(camera, nullptr);
  driver.CloseCamera(camera);
}

TEST_F(EmulatorRobustness, ASecondEmulatorOnOneStateFolderRefusesToStart) {
  ASSERT_TRUE(emulator.Start(TwoCameras(folder.path()))) << emulator.banner();
  TemporaryFolder otherLinks;
  EmulatorProcess second;
  EXPECT_FALSE(second.Start({"--camera", "COM3=ZC-L2048", "--link", "COM3=" + (otherLinks / "com3"),
                             "--state-dir", folder.path()}));
  EXPECT_NE(second.banner().find("another zelcam-sim is using the state folder"), std::string::npos)
      << second.banner();
}

// A pseudo-terminal's number goes to the next one made on the machine once
// its emulator has gone (a user's new terminal window, as like as not): a
// link that a killed emulator left leads nowhere, never into that one.
TEST_F(EmulatorRobustness, TheLinksOfAKilledEmulatorLeadNowhere) {
  ASSERT_TRUE(emulator.Start(TwoCameras(folder.path()))) << emulator.banner();
  char terminal[PATH_MAX];
  ASSERT_NE(realpath((folder / "com1").c_str(), terminal), nullptr);
  const int number = std::atoi(terminal + std::strlen("/dev/pts/"));
  emulator.Kill();
  // New terminals take the lowest free numbers: made until one has the
  // link's (another program may take it first, which serves as well).
  std::vector<int> made;
  for (int i = 0; i < 1024; ++i) {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) break;
    made.push_back(fd);
    const char* name = grantpt(fd) == 0 && unlockpt(fd) == 0 ? ptsname(fd) : nullptr;
    if (name == nullptr || std::atoi(name + std::strlen("/dev/pts/")) >= number) break;
  }
  const int opened = open((folder / "com1").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_LT(opened, 0) << "the link leads to a terminal that got " << terminal << " since";
  if (opened >= 0) close(opened);
  for (const int fd : made) close(fd);
}

// The ports file is the live emulator's word on its links: it names what
// each link points at, a second emulator does not start on it
// (and so never takes the links over), and it is empty once the emulator
// has gone.
TEST_F(EmulatorRobustness, APortsFileVouchesForTheLinksOfTheEmulatorHoldingIt) {
  const std::string ports = folder / "emulator.lock";
  std::vector<std::string> arguments = TwoCameras(folder.path());
  arguments.insert(arguments.end(), {"--ports-file", ports});
  ASSERT_TRUE(emulator.Start(arguments)) << emulator.banner();
  char com1[256] = {}, com2[256] = {};
  ASSERT_GT(readlink((folder / "com1").c_str(), com1, sizeof com1 - 1), 0);
  ASSERT_GT(readlink((folder / "com2").c_str(), com2, sizeof com2 - 1), 0);
  EXPECT_EQ(ReadFile(ports), "pid " + std::to_string(emulator.pid()) + "\nCOM1 " + com1 +
                                 "\nCOM2 " + com2 + "\n");

  TemporaryFolder otherState;
  EmulatorProcess second;
  EXPECT_FALSE(second.Start({"--camera", "COM1=ZC-L2048", "--link", "COM1=" + (folder / "com1"),
                             "--state-dir", otherState.path(), "--ports-file", ports}));
  EXPECT_NE(second.banner().find("another zelcam-sim holds " + ports), std::string::npos)
      << second.banner();
  char after[256] = {};
  ASSERT_GT(readlink((folder / "com1").c_str(), after, sizeof after - 1), 0);
  EXPECT_STREQ(after, com1);
  emulator.Stop();
  EXPECT_EQ(ReadFile(ports), "");
}

// Shared by launchers, the emulator serves while a program holds the users
// lock and ends once none does, however the last one ended.
TEST_F(EmulatorRobustness, EndsOnceNoProgramHoldsTheUsersLock) {
  const std::string users = folder / "users.lock";
  std::ofstream(users).close();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t program = fork();
  if (program == 0) {
    const int fd = open(users.c_str(), O_RDONLY);
    if (fd >= 0 && flock(fd, LOCK_SH) == 0 && write(ready[1], "1", 1) == 1) pause();
    _exit(1);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  std::vector<std::string> arguments = TwoCameras(folder.path());
  arguments.insert(arguments.end(), {"--stop-when-unused", users});
  ASSERT_TRUE(emulator.Start(arguments)) << emulator.banner();
  // While the program runs, so does the emulator: a camera answers.
  ZelCamHandle camera = Open("COM1");
  EXPECT_NE(camera, nullptr) << "error " << driver.GetLastError();
  driver.CloseCamera(camera);
  EXPECT_FALSE(emulator.WaitForExit(300)) << emulator.banner();
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  EXPECT_TRUE(emulator.WaitForExit(10000)) << "still running with nobody using it";
}

// The command line says what it did not understand, and what it is.
TEST_F(EmulatorRobustness, ItsCommandLineNamesWhatItRejects) {
  const struct {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {{{"--bogus"}, "unknown option --bogus"},
               {{"--version"}, "zelcam-sim 1.0.0.1"},
               {{"--camera"}, "missing value after --camera"},
               {{"--delay-ms", "soon"}, "bad --delay-ms"},
               {{"--store-write-ms", "-5"}, "bad --store-write-ms"},
               {{"--help"}, "--store-write-ms N"},
               {{"--help"}, "then \"ready\""}};
  for (const auto& c : cases) {
    EmulatorProcess run;
    EXPECT_FALSE(run.Start(c.arguments));
    EXPECT_NE(run.banner().find(c.says), std::string::npos) << c.says << "\n" << run.banner();
  }
}

// Every option the emulator's help names has its row in sim/README.md.
TEST_F(EmulatorRobustness, ItsReadmeHasARowForEveryOptionOfItsHelp) {
  EmulatorProcess help;
  EXPECT_FALSE(help.Start({"--help"}));
  std::ifstream in(zelcam::testing::build_tree::kSimReadme);
  std::stringstream readme;
  readme << in.rdbuf();
  ASSERT_FALSE(readme.str().empty()) << zelcam::testing::build_tree::kSimReadme;
  std::istringstream lines(help.banner());
  std::string line;
  int options = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("  --", 0) != 0) continue;
    const std::string option = line.substr(2, line.find(' ', 2) - 2);
    ++options;
    EXPECT_NE(readme.str().find("| `" + option), std::string::npos) << option << " has no row";
  }
  EXPECT_GE(options, 10) << help.banner();
}

TEST_F(EmulatorRobustness, AMissingStateFolderIsReportedAtStart) {
  EXPECT_FALSE(emulator.Start(TwoCameras(folder / "no-such-folder")));
  EXPECT_NE(emulator.banner().find("state folder"), std::string::npos) << emulator.banner();
}

TEST_F(EmulatorRobustness, ADamagedMemoryIsReportedKeptAndReplacedByFactorySettings) {
  const std::string memory = folder / "COM1-ZC-L2048.memory";
  const std::string damaged =
      "zelcam-camera-memory 1\ntype 8264\ngain 4294967796\nmode 1\nframe-rate 2\nexposure 1000\n";
  std::ofstream(memory) << damaged;
  ASSERT_TRUE(emulator.Start(TwoCameras(folder.path()))) << emulator.banner();
  EXPECT_NE(emulator.banner().find(memory), std::string::npos) << emulator.banner();
  EXPECT_NE(emulator.banner().find("gain"), std::string::npos) << emulator.banner();
  EXPECT_EQ(ReadFile(memory + ".damaged-1"), damaged);

  ZelCamHandle camera = Open("COM1");
  ASSERT_NE(camera, nullptr);
  CameraParamBlock record{};
  ASSERT_EQ(driver.GetConfigParam(camera, PARAM_ALL, reinterpret_cast<ZelCamValue>(&record), 0), 1);
  EXPECT_EQ(record.gain, 64) << "factory settings";
  // The next store writes a new file; the damaged one stays aside.
  ASSERT_EQ(driver.MemorizeParam(camera), 1);
  EXPECT_EQ(ReadFile(memory + ".damaged-1"), damaged);
  driver.CloseCamera(camera);
}

// A served device that hangs up is reported, and the emulator waits for it
// without spinning.
TEST_F(EmulatorRobustness, AHungUpDeviceIsReportedAndWaitedForQuietly) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string device = ptsname(master);
  // Held until the emulator has gone: a terminal whose every descriptor is
  // closed gives its number to the next one made on this machine, which
  // the waiting emulator would then take for its device come back, and
  // read another program's line.
  const int keepNumber = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(keepNumber, 0);
  ASSERT_TRUE(emulator.Start({"--camera", "COM1=ZC-L2048", "--device", "COM1=" + device,
                              "--state-dir", folder.path()}))
      << emulator.banner();
  close(master);
  EXPECT_TRUE(emulator.WaitForOutput("hung up", 3000)) << emulator.banner();
  const long ticksBefore = CpuTicks(emulator.pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long ticks = CpuTicks(emulator.pid()) - ticksBefore;
  EXPECT_LT(ticks, sysconf(_SC_CLK_TCK) / 4) << "the emulator spins while the device is away";
  EXPECT_EQ(emulator.banner().find("is back"), std::string::npos) << emulator.banner();
  emulator.Stop();
  close(keepNumber);
}

}  // namespace
}  // namespace zelcam::testing
