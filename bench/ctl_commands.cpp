// zelcam-ctl as a production line runs it, the real program in processes of
// its own through the stand-in driver:
// - what one `load` sends and receives, as the emulator counts it (--stats),
//   against the fewest a load needs: the open's identify (the type check)
//   and the four sets;
// - four cameras loaded in a row over lines the emulator paces at 115200
//   baud 8N1 (--pace-baud), against the wire time of those fewest bytes,
//   and four starts of the program that do nothing (--version) beside it;
// - `list` with four silent lines (pseudo-terminals nobody answers), against
//   one port's open waiting out its deadline twice.
// Prints CSV: measure,ours,floor
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/protocol.h"
#include "support/build_tree.h"
#include "support/emulator_process.h"

namespace {

using zelcam::sim::WireSize;
using zelcam::testing::EmulatorProcess;
using zelcam::testing::TemporaryFolder;

constexpr int kPaceBaud = 115200;
constexpr int kCountedLoads = 20;
constexpr int kPacedRounds = 21;
constexpr int kListRuns = 5;
constexpr int kDeadlineMs = 400;  // the stand-in's default reply deadline

// The fewest a load needs: identify ("ZC-L2048": status, type code,
// version, line period, name length, name) and four sets (id, value).
constexpr std::size_t kIdentifyBytes = WireSize(0) + WireSize(1 + 13 + 8);
constexpr std::size_t kSetBytes = WireSize(8) + WireSize(1);
constexpr std::size_t kFloorRequests = 5;
constexpr std::size_t kFloorBytes = kIdentifyBytes + 4 * kSetBytes;

struct Traffic {
  long requests = 0;
  long bytes = 0;
};

Traffic ReadStats(const std::string& path) {
  std::ifstream in(path);
  Traffic total;
  std::string port, word;
  long requests = 0, in_bytes = 0, out_bytes = 0;
  while (in >> port >> word >> requests >> word >> in_bytes >> word >> out_bytes) {
    total.requests += requests;
    total.bytes += in_bytes + out_bytes;
  }
  return total;
}

// zelcam-ctl with arguments and the environment given; its exit code.
int RunCtl(const std::vector<std::string>& arguments,
           const std::vector<std::pair<std::string, std::string>>& environment) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    setenv("LD_LIBRARY_PATH", zelcam::testing::build_tree::kStandinFolder, 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(zelcam::testing::build_tree::kCtlExecutable)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(zelcam::testing::build_tree::kCtlExecutable, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Ms(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

constexpr const char kSettings[] =
    "{\n"
    "  \"format\": \"zelcam-settings\",\n"
    "  \"version\": 1,\n"
    "  \"camera\": {\"type\": \"ZC-L2048\", \"type_code\": 8264, \"version_code\": 259},\n"
    "  \"settings\": {\"mode\": \"edge\", \"rate_fps\": 40, \"exposure_us\": 20000, \"gain\": 500}\n"
    "}\n";

std::vector<std::pair<std::string, std::string>> Ports(const TemporaryFolder& folder) {
  std::vector<std::pair<std::string, std::string>> ports;
  for (int n = 1; n <= 4; ++n)
    ports.emplace_back("ZELCAM_COM" + std::to_string(n), folder / ("com" + std::to_string(n)));
  return ports;
}

std::vector<std::string> FourCameras(const TemporaryFolder& folder) {
  std::vector<std::string> arguments = {"--state-dir", folder.path()};
  for (int n = 1; n <= 4; ++n) {
    const std::string port = "COM" + std::to_string(n);
    arguments.insert(arguments.end(), {"--camera", port + "=ZC-L2048", "--link",
                                       port + "=" + (folder / ("com" + std::to_string(n)))});
  }
  return arguments;
}

}  // namespace

int main() {
  TemporaryFolder folder;
  const std::string file = folder / "line.json";
  std::ofstream(file) << kSettings;
  const auto ports = Ports(folder);

  double requestsPerLoad = 0, bytesPerLoad = 0;
  {
    EmulatorProcess emulator;
    std::vector<std::string> arguments = FourCameras(folder);
    arguments.insert(arguments.end(), {"--stats", folder / "stats"});
    if (!emulator.Start(arguments)) {
      std::fprintf(stderr, "ctl bench: the emulator did not start\n%s", emulator.banner().c_str());
      return 1;
    }
    const Traffic before = ReadStats(folder / "stats");
    for (int run = 0; run < kCountedLoads; ++run) {
      if (RunCtl({"COM1", "load", file}, ports) != 0) {
        std::fprintf(stderr, "ctl bench: zelcam-ctl load failed\n");
        return 1;
      }
    }
    // The emulator writes its counts after each reply has left.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Traffic after = ReadStats(folder / "stats");
    requestsPerLoad = double(after.requests - before.requests) / kCountedLoads;
    bytesPerLoad = double(after.bytes - before.bytes) / kCountedLoads;
  }

  std::vector<double> fourLoads;
  {
    EmulatorProcess emulator;
    std::vector<std::string> arguments = FourCameras(folder);
    arguments.insert(arguments.end(), {"--pace-baud", std::to_string(kPaceBaud)});
    if (!emulator.Start(arguments)) {
      std::fprintf(stderr, "ctl bench: the paced emulator did not start\n");
      return 1;
    }
    for (int round = 0; round < kPacedRounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      for (int n = 1; n <= 4; ++n) {
        if (RunCtl({"COM" + std::to_string(n), "load", file}, ports) != 0) {
          std::fprintf(stderr, "ctl bench: a paced zelcam-ctl load failed\n");
          return 1;
        }
      }
      fourLoads.push_back(Ms(std::chrono::steady_clock::now() - start));
    }
  }

  // What four starts of the program cost by themselves, beside the loads.
  std::vector<double> fourStarts;
  for (int round = 0; round < kPacedRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= 4; ++n) RunCtl({"--version"}, ports);
    fourStarts.push_back(Ms(std::chrono::steady_clock::now() - start));
  }

  // Four lines that nobody answers: pseudo-terminals held open here.
  std::vector<double> lists;
  {
    std::vector<std::pair<std::string, std::string>> silent;
    std::vector<int> masters;
    for (int n = 1; n <= 4; ++n) {
      const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "ctl bench: no pseudo-terminal\n");
        return 1;
      }
      masters.push_back(master);
      silent.emplace_back("ZELCAM_COM" + std::to_string(n), ptsname(master));
    }
    for (int run = 0; run < kListRuns; ++run) {
      const auto start = std::chrono::steady_clock::now();
      RunCtl({"list"}, silent);
      lists.push_back(Ms(std::chrono::steady_clock::now() - start));
      // What the probes wrote is no one's; drop it before the next run.
      for (const int master : masters) {
        char buffer[256];
        const int flags = fcntl(master, F_GETFL);
        fcntl(master, F_SETFL, flags | O_NONBLOCK);
        while (read(master, buffer, sizeof buffer) > 0) {
        }
        fcntl(master, F_SETFL, flags);
      }
    }
    for (const int master : masters) close(master);
  }

  const double floorMs = 4.0 * kFloorBytes * 10.0 * 1000.0 / kPaceBaud;
  std::printf("measure,ours,floor\n");
  std::printf("load requests,%.2f,%zu\n", requestsPerLoad, kFloorRequests);
  std::printf("load bytes,%.1f,%zu\n", bytesPerLoad, kFloorBytes);
  std::printf("four loads in a row at 115200 baud (ms),%.1f,%.1f\n", Median(fourLoads), floorMs);
  std::printf("of which four starts of the program alone (ms),%.1f,\n", Median(fourStarts));
  std::printf("list of four silent ports (ms),%.1f,%d\n", Median(lists), 2 * kDeadlineMs);
  return 0;
}
