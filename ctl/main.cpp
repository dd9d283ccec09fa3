// zelcam-ctl: the camera from a terminal and from scripts, through the same
// camera control as the panel.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "control/camera_control.h"
#include "ctl/console_view.h"
#include "ctl/ctl_arguments.h"
#include "driver/driver_library_name.h"
#include "res/version.h"

namespace {

using zelcam::CameraControl;
using zelcam::CameraDriver;
using zelcam::ctl::Arguments;
using zelcam::ctl::Command;
using zelcam::ctl::ConsoleView;
using zelcam::ctl::Setting;

enum Exit { kDone = 0, kRefused = 1, kUsage = 2, kNoCamera = 3 };

constexpr int32_t kFrameRates[] = ZELCAM_FRAME_RATES;

class TraceToStderr final : public zelcam::DriverCallObserver {
 public:
  void OnCall(zelcam::DriverEntry entry, const std::string& arguments,
              const std::string& result) override {
    std::fprintf(stderr, "trace: %s(%s) = %s\n",
                 zelcam::kDriverEntryNames[static_cast<std::size_t>(entry)], arguments.c_str(),
                 result.c_str());
  }
};

std::string JsonText(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// What the camera holds, as the panel would show it, plus what a script
// wants to know besides.
void Show(CameraDriver& driver, const CameraControl& control, const zelcam::DisplayValues& display,
          const ConsoleView& view, bool json) {
  const ZelCamHandle camera = control.cameraHandle();
  const zelcam::CameraParamBlock& record = *control.paramBlock();
  const int32_t version = driver.GetVerCode(camera, nullptr);
  int32_t minLines = 0, maxLines = 0;
  driver.CalExposeRange(camera, &minLines, &maxLines);
  const int32_t minUs = driver.CalExposeTime(camera, minLines);
  const int32_t maxUs = driver.CalExposeTime(camera, maxLines);
  const char* mode = display.workMode == 0 ? "continuous" : display.workMode == 1 ? "edge" : "unknown";
  const int index = view.frameRate;
  const int32_t rate = index >= 0 ? kFrameRates[index] : 0;
  std::ostringstream out;
  if (json) {
    out << "{\"port\": " << JsonText(control.portName()) << ", \"type\": " << JsonText(display.statusText)
        << ", \"type_code\": " << control.typeCode() << ", \"version_code\": " << version
        << ", \"mode\": \"" << mode << "\", \"exposure_us\": " << display.exposureUs
        << ", \"exposure_lines\": " << record.exposureLines << ", \"rate_fps\": " << rate
        << ", \"rate_index\": " << index << ", \"gain\": " << display.gain
        << ", \"exposure_range_us\": [" << minUs << ", " << maxUs << "]}\n";
  } else {
    char codes[64];
    std::snprintf(codes, sizeof codes, "type code 0x%X, version code 0x%X", control.typeCode(),
                  version);
    out << "camera     " << display.statusText << " on " << control.portName() << " (" << codes
        << ")\n"
        << "mode       " << mode << "\n"
        << "exposure   " << display.exposureUs << " us (" << record.exposureLines << " lines)\n"
        << "rate       " << rate << " fps (index " << index << ")\n"
        << "gain       " << display.gain << "\n"
        << "range      " << minUs << " to " << maxUs << " us for this mode and rate\n";
  }
  std::cout << out.str();
}

// Runs one action of the panel with the console "typing" value into the
// field it reads; false when the driver refused it (its box's text goes to
// stderr).
template <typename Action>
bool Run(ConsoleView& view, const zelcam::DisplayValues& display, const std::string& what,
         Action action) {
  view.typed = display;
  view.messages.clear();
  action();
  for (const std::string& message : view.messages)
    std::cerr << "zelcam-ctl: " << what << ": " << message << "\n";
  return view.messages.empty();
}

}  // namespace

int main(int argc, char** argv) {
  // The driver's texts are in the user's character set.
  std::setlocale(LC_CTYPE, "");
  Arguments arguments;
  std::string error;
  if (!zelcam::ctl::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), arguments,
                                   error)) {
    std::cerr << "zelcam-ctl: " << error << "\n(zelcam-ctl --help tells more)\n";
    return kUsage;
  }
  if (arguments.command == Command::Help) {
    std::cout << zelcam::ctl::kUsage;
    return kDone;
  }
  if (arguments.command == Command::Version) {
    std::cout << "zelcam-ctl " << ZELCAM_VERSION_STRING << "\n";
    return kDone;
  }

  CameraDriver& driver = CameraDriver::Instance();
  TraceToStderr trace;
  if (arguments.trace) driver.SetCallObserver(&trace);
  zelcam::DisplayValues display;
  ConsoleView view(display);
  CameraControl control(driver, view, display);
  if (!control.Start()) return kRefused;

  view.port = {arguments.port[3] - '1', arguments.port};
  control.OnSelchangePort();
  if (control.cameraHandle() == nullptr) {
    if (!driver.isLoaded()) {
      std::cerr << "zelcam-ctl: no driver library: " << zelcam::kDriverLibraryName
                << " was not found by the system's library search\n";
    } else {
      std::cerr << "zelcam-ctl: no camera on " << arguments.port << " (driver error "
                << driver.GetLastError() << ")\n";
    }
    return kNoCamera;
  }

  int result = kDone;
  switch (arguments.command) {
    case Command::Show: break;
    case Command::Set:
      for (const zelcam::ctl::SettingChange& change : arguments.changes) {
        bool accepted = true;
        switch (change.setting) {
          case Setting::Gain:
            accepted = Run(view, display, change.text, [&] {
              view.typed.gain = change.value;
              control.OnApplyGain();
            });
            break;
          case Setting::Exposure:
            accepted = Run(view, display, change.text, [&] {
              view.typed.exposureUs = change.value;
              control.OnApplyExposure();
            });
            break;
          case Setting::Mode:
            accepted = Run(view, display, change.text, [&] {
              change.value == 0 ? control.OnModeContinuous() : control.OnModeEdgeTrigger();
            });
            break;
          case Setting::Rate:
            accepted = Run(view, display, change.text, [&] {
              view.frameRate = change.value;
              control.OnSelchangeFrameRate();
            });
            break;
        }
        if (!accepted) {
          result = kRefused;
          break;
        }
      }
      break;
    case Command::Store:
      control.OnStoreToMemory();
      if (control.connected() == 0) {
        std::cerr << "zelcam-ctl: store: the camera did not store its settings (driver error "
                  << driver.GetLastError() << ")\n";
        result = kRefused;
      }
      break;
    case Command::Factory:
      if (!Run(view, display, "factory", [&] { control.OnRestoreFactory(); })) result = kRefused;
      break;
    case Command::Help:
    case Command::Version: break;
  }
  if (result == kDone && arguments.command == Command::Set) {
    // What the camera really holds now: read back from it, as a reconnect
    // of the panel would.
    control.OnSelchangePort();
  }
  if (result == kDone && arguments.command != Command::Store && control.cameraHandle() != nullptr)
    Show(driver, control, display, view, arguments.json);
  control.OnCloseCamera();
  return result;
}
