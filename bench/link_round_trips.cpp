// What each user action costs on the serial line: requests and bytes as the
// emulator counts them, against the fewest the action needs (one pass, with
// the emulator's --stats); the time per action over a pseudo-terminal
// (another pass, with an emulator that keeps no stats, so its file writes
// are not timed): median, minimum and maximum of many runs; and the time
// over a line paced at 115200 baud 8N1 (a third pass, --pace-baud), against
// the time the action's fewest bytes need on such a line. Prints CSV:
//   action,round_trips,floor_round_trips,bytes,floor_bytes,latency_median_us,latency_min_us,latency_max_us,paced_median_us,wire_limit_us
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "control/camera_control.h"
#include "protocol/protocol.h"
#include "support/emulator_process.h"
#include "ctl/console_view.h"

namespace zelcam::bench {
namespace {

struct Traffic {
  long requests = 0;
  long bytes = 0;  // both directions
};

Traffic ReadStats(const std::string& path) {
  std::ifstream in(path);
  std::string port, word;
  Traffic traffic;
  long in_bytes = 0, out_bytes = 0;
  in >> port >> word >> traffic.requests >> word >> in_bytes >> word >> out_bytes;
  traffic.bytes = in_bytes + out_bytes;
  return traffic;
}

// Payload sizes: a reply's status byte comes on top of its data.
struct Exchange {
  int requestPayload;
  int replyData;
};
constexpr Exchange kIdentify{0, 13 + 8};  // "ZC-L2048"
constexpr Exchange kReadRecord{0, 168};
constexpr Exchange kSetParam{8, 0};
constexpr Exchange kFactory{0, 168};
constexpr Exchange kStore{0, 0};
constexpr Exchange kRange{0, 8};

struct Action {
  const char* name;
  void (CameraControl::*run)();
  std::vector<Exchange> floor;  // the requests the action cannot do without
  void (*prepare)(CameraControl&, ctl::ConsoleView&);
};

void Nothing(CameraControl&, ctl::ConsoleView&) {}
void Reconnect(CameraControl& control, ctl::ConsoleView&) {
  if (control.cameraHandle() == nullptr) control.OnSelchangePort();
}
void NextFrameRate(CameraControl&, ctl::ConsoleView& view) { view.frameRate = 5 - view.frameRate; }
// Edge trigger with an exposure beyond what continuous mode allows, so the
// switch back must clamp it: mode, range, exposure.
void LongEdgeExposure(CameraControl& control, ctl::ConsoleView& view) {
  Reconnect(control, view);
  control.OnModeEdgeTrigger();
  const int32_t typed = view.typed.exposureUs;
  view.typed.exposureUs = 10'000'000;  // clamped to the edge-trigger maximum
  control.OnApplyExposure();
  view.typed.exposureUs = typed;
}

constexpr int kPaceBaud = 115200;

struct Session {
  enum Kind { Counting, Timing, Paced };
  Session(const testing::TemporaryFolder& folder, Kind kind) {
    std::vector<std::string> arguments = {"--camera", "COM1=ZC-L2048", "--link",
                                          "COM1=" + (folder / "com1"), "--state-dir", folder.path()};
    if (kind == Counting) {
      arguments.push_back("--stats");
      arguments.push_back(folder / "stats");
    } else if (kind == Paced) {
      arguments.push_back("--pace-baud");
      arguments.push_back(std::to_string(kPaceBaud));
    }
    started = emulator.Start(arguments);
  }
  testing::EmulatorProcess emulator;
  bool started = false;
};

}  // namespace
}  // namespace zelcam::bench

int main() {
  using namespace zelcam;
  using namespace zelcam::bench;
  testing::TemporaryFolder folder;
  const std::string stats = folder / "stats";
  setenv("ZELCAM_COM1", (folder / "com1").c_str(), 1);

  CameraDriver driver(MakePlatformLibraryLoader(), ZELCAM_STANDIN_LIBRARY);
  DisplayValues display;
  ctl::ConsoleView view(display);  // a window that does nothing but hold what is "typed"
  view.port = {0, "COM1"};
  view.frameRate = 2;
  CameraControl control(driver, view, display);
  control.Start();
  view.typed.gain = 300;
  view.typed.exposureUs = 20000;  // 1000 lines: inside both modes' ranges

  const Action actions[] = {
      {"OnSelchangePort", &CameraControl::OnSelchangePort, {kIdentify, kReadRecord}, Nothing},
      {"OnCloseCamera", &CameraControl::OnCloseCamera, {}, Reconnect},
      {"OnModeContinuous", &CameraControl::OnModeContinuous, {kSetParam, kRange}, Reconnect},
      {"OnModeEdgeTrigger", &CameraControl::OnModeEdgeTrigger, {kSetParam, kRange}, Reconnect},
      {"OnModeContinuous clamping", &CameraControl::OnModeContinuous, {kSetParam, kRange, kSetParam},
       LongEdgeExposure},
      {"OnApplyExposure", &CameraControl::OnApplyExposure, {kRange, kSetParam}, Reconnect},
      {"OnSelchangeFrameRate", &CameraControl::OnSelchangeFrameRate, {kSetParam, kRange},
       NextFrameRate},
      {"OnApplyGain", &CameraControl::OnApplyGain, {kSetParam}, Reconnect},
      {"OnStoreToMemory", &CameraControl::OnStoreToMemory, {kStore}, Reconnect},
      {"OnRestoreFactory", &CameraControl::OnRestoreFactory, {kFactory}, Reconnect},
  };
  constexpr int kCountRuns = 20;
  constexpr int kTimedRuns = 101;
  constexpr int kPacedRuns = 21;
  struct Counted {
    double requests, bytes;
  };
  std::vector<Counted> counted;
  {
    // Counting: every request and byte, as the emulator saw them.
    Session session(folder, Session::Counting);
    if (!session.started) {
      std::fprintf(stderr, "link bench: the emulator did not start\n");
      return 1;
    }
    control.OnSelchangePort();
    for (const Action& action : actions) {
      long requests = 0, bytes = 0;
      for (int run = 0; run < kCountRuns; ++run) {
        action.prepare(control, view);
        const Traffic before = ReadStats(stats);
        (control.*action.run)();
        const Traffic after = ReadStats(stats);
        requests += after.requests - before.requests;
        bytes += after.bytes - before.bytes;
      }
      counted.push_back({double(requests) / kCountRuns, double(bytes) / kCountRuns});
    }
    control.OnCloseCamera();
  }
  // Timing: nothing but the line and the camera; then over a paced line.
  const auto timeActions = [&](Session::Kind kind, int runs) {
    std::vector<std::vector<double>> times;
    Session session(folder, kind);
    if (!session.started) return times;
    control.OnSelchangePort();
    for (const Action& action : actions) {
      std::vector<double> us;
      for (int run = 0; run < runs; ++run) {
        action.prepare(control, view);
        const auto start = std::chrono::steady_clock::now();
        (control.*action.run)();
        const auto stop = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
      }
      std::sort(us.begin(), us.end());
      times.push_back(us);
    }
    control.OnCloseCamera();
    return times;
  };
  const auto timed = timeActions(Session::Timing, kTimedRuns);
  const auto paced = timeActions(Session::Paced, kPacedRuns);
  if (timed.size() != std::size(actions) || paced.size() != std::size(actions)) {
    std::fprintf(stderr, "link bench: the emulator did not start again\n");
    return 1;
  }
  std::printf("action,round_trips,floor_round_trips,bytes,floor_bytes,latency_median_us,"
              "latency_min_us,latency_max_us,paced_median_us,wire_limit_us\n");
  for (std::size_t i = 0; i < std::size(actions); ++i) {
    const Action& action = actions[i];
    long floorBytes = 0;
    for (const Exchange& exchange : action.floor)
      floorBytes += static_cast<long>(zelcam::sim::WireSize(exchange.requestPayload) +
                                      zelcam::sim::WireSize(1 + exchange.replyData));
    const double wireLimitUs = floorBytes * 10.0 * 1e6 / kPaceBaud;
    const std::vector<double>& us = timed[i];
    std::printf("%s,%.2f,%zu,%.1f,%ld,%.1f,%.1f,%.1f,%.1f,%.1f\n", action.name, counted[i].requests,
                action.floor.size(), counted[i].bytes, floorBytes, us[us.size() / 2], us.front(),
                us.back(), paced[i][paced[i].size() / 2], wireLimitUs);
  }
  return 0;
}
