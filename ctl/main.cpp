// zelcam-ctl: the camera from a terminal and from scripts, through the same
// camera control as the panel.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/camera_control.h"
#include "ctl/console_view.h"
#include "ctl/ctl_arguments.h"
#include "ctl/driver_watch.h"
#include "ctl/file_replace.h"
#include "ctl/output_text.h"
#include "ctl/settings_file.h"
#include "driver/driver_library_name.h"
#include "res/version.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using zelcam::CameraControl;
using zelcam::CameraDriver;
using zelcam::DriverEntry;
using zelcam::ctl::Arguments;
using zelcam::ctl::Command;
using zelcam::ctl::ConsoleView;
using zelcam::ctl::JsonText;
using zelcam::ctl::Reading;
using zelcam::ctl::Setting;
using zelcam::ctl::SettingChange;
using zelcam::ctl::TerminalText;

enum Exit { kDone = 0, kFailed = 1, kUsage = 2, kNoCamera = 3 };

constexpr int kPortCount = 4;
constexpr int32_t kPortDenied = 17;  // the stand-in's "port not permitted"

std::string Hex(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

std::string JsonNumberOrNull(bool known, int32_t value) {
  return known ? std::to_string(value) : "null";
}

const char* ModeName(int32_t displayMode) {
  return displayMode == 0 ? "continuous" : displayMode == 1 ? "edge" : "unknown";
}

// What one look at the camera found. A value whose read failed is unknown
// and never printed as the camera's.
struct CameraState {
  std::string type;  // UTF-8, as the driver gave it
  int32_t typeCode = 0;
  int32_t versionCode = 0;
  bool settingsKnown = false;
  int32_t mode = -1;  // display index
  int32_t exposureUs = 0;
  int32_t exposureLines = 0;
  int32_t rateIndex = -1;
  int32_t gain = 0;
  bool rangeKnown = false;
  int32_t minUs = 0;
  int32_t maxUs = 0;
  std::vector<std::string> failedReads;  // entry names

  bool Has(const char* entry) const {
    for (const std::string& name : failedReads)
      if (name == entry) return true;
    return false;
  }
};

class Tool {
 public:
  explicit Tool(const Arguments& arguments)
      : args_(arguments),
        driver_(CameraDriver::Instance()),
        watch_(arguments.trace),
        view_(display_),
        control_(driver_, view_, display_) {
    driver_.SetCallObserver(&watch_);
  }

  int Run();
  // Standard output, written at the end.
  std::string out;

 private:
  void Error(const std::string& message) {
    std::fprintf(stderr, "zelcam-ctl: %s\n", message.c_str());
    if (failure_.empty()) failure_ = message;
  }
  // With --json, a command that ends in an error still prints one object.
  void JsonError(const std::string& extra = "") {
    if (args_.json)
      out = "{\"port\": " + JsonText(args_.port) + ", \"error\": " + JsonText(failure_) + extra + "}\n";
  }
  int Open(const std::string& port);
  std::string OpenFailure(const std::string& port, int32_t code) const;
  CameraState ReadState(bool settingsFromRecord, bool withRange);
  bool ReportFailedReads(const CameraState& state);
  void Print(const CameraState& state);
  bool Apply(const SettingChange& change);
  int ApplyAll(const std::vector<SettingChange>& changes);
  int ReadBack(const std::vector<SettingChange>& changes);

  int Show();
  int Get();
  int Save();
  int Load();
  int Store();
  int Factory();
  int List();

  const Arguments& args_;
  CameraDriver& driver_;
  zelcam::ctl::DriverWatch watch_;
  zelcam::DisplayValues display_;
  ConsoleView view_;
  CameraControl control_;
  std::string failure_;
};

std::string Tool::OpenFailure(const std::string& port, int32_t code) const {
  if (code == kPortDenied)
    return port + ": the driver may not open the port (driver error 17); on Linux the user needs "
                  "to be in the dialout group (sudo usermod -aG dialout $USER, then log in again)";
  return "no camera on " + port + ": the driver did not open it (driver error " +
         std::to_string(code) + ")";
}

int Tool::Open(const std::string& port) {
  view_.port = {port[3] - '1', port};
  control_.OnSelchangePort();
  if (control_.cameraHandle() != nullptr) return kDone;
  if (!driver_.isLoaded()) {
    // The binding's own line, just before, says where it looked and the
    // loader's reason: a missing file, or one that is not a library for
    // this program (a 64-bit DLL in a 32-bit program, say).
    Error(std::string("no driver library: ") + zelcam::kDriverLibraryName +
          " could not be loaded (the line above says why)");
  } else {
    Error(OpenFailure(port, driver_.GetLastError()));
  }
  return kNoCamera;
}

// The camera as the last open or factory restore left the display and the
// record, plus the reads the panel does not make.
CameraState Tool::ReadState(bool settingsFromRecord, bool withRange) {
  const ZelCamHandle camera = control_.cameraHandle();
  CameraState state;
  state.type = display_.statusText;
  state.typeCode = control_.typeCode();
  state.versionCode = driver_.GetVerCode(camera, nullptr);
  if (driver_.entry(DriverEntry::GetTypeCode) == nullptr) state.failedReads.push_back("zelCamGetTypeCode");
  if (driver_.entry(DriverEntry::GetVerCode) == nullptr) state.failedReads.push_back("zelCamGetVerCode");
  state.settingsKnown = settingsFromRecord || !watch_.fullReadFailed;
  if (!state.settingsKnown) state.failedReads.push_back("zelCamGetConfigParam");
  const zelcam::CameraParamBlock& record = *control_.paramBlock();
  state.mode = display_.workMode;
  state.exposureUs = display_.exposureUs;
  state.exposureLines = record.exposureLines;
  state.rateIndex = record.frameRateIndex;
  state.gain = display_.gain;
  if (withRange) {
    int32_t minLines = 0, maxLines = 0;
    state.rangeKnown = driver_.CalExposeRange(camera, &minLines, &maxLines) == 1;
    if (state.rangeKnown) {
      state.minUs = driver_.CalExposeTime(camera, minLines);
      state.maxUs = driver_.CalExposeTime(camera, maxLines);
    } else {
      state.failedReads.push_back("zelCamCalExposeRange");
    }
  }
  return state;
}

// True when every read worked; otherwise each failed call on stderr.
bool Tool::ReportFailedReads(const CameraState& state) {
  if (state.failedReads.empty()) return true;
  const int32_t code = driver_.GetLastError();
  for (const std::string& entry : state.failedReads)
    Error(args_.port + ": " + entry + " failed (driver error " + std::to_string(code) +
          "); what it reads is not shown");
  return false;
}

void Tool::Print(const CameraState& state) {
  const bool typeKnown = !state.Has("zelCamGetTypeCode");
  const bool versionKnown = !state.Has("zelCamGetVerCode");
  const bool settings = state.settingsKnown;
  const int32_t fps = zelcam::ctl::FramesPerSecond(state.rateIndex);
  if (args_.json) {
    out = "{\"port\": " + JsonText(args_.port) +
          ", \"type\": " + (typeKnown ? JsonText(state.type) : "null") +
          ", \"type_code\": " + JsonNumberOrNull(typeKnown, state.typeCode) +
          ", \"version_code\": " + JsonNumberOrNull(versionKnown, state.versionCode) +
          ", \"mode\": " + (settings ? std::string("\"") + ModeName(state.mode) + "\"" : "null") +
          ", \"exposure_us\": " + JsonNumberOrNull(settings, state.exposureUs) +
          ", \"exposure_lines\": " + JsonNumberOrNull(settings, state.exposureLines) +
          ", \"rate_fps\": " + JsonNumberOrNull(settings && fps != 0, fps) +
          ", \"rate_index\": " + JsonNumberOrNull(settings, state.rateIndex) +
          ", \"gain\": " + JsonNumberOrNull(settings, state.gain) + ", \"exposure_range_us\": " +
          (state.rangeKnown
               ? "[" + std::to_string(state.minUs) + ", " + std::to_string(state.maxUs) + "]"
               : std::string("null"));
    if (!state.failedReads.empty()) {
      out += ", \"failed_reads\": [";
      for (std::size_t i = 0; i < state.failedReads.size(); ++i)
        out += (i == 0 ? "" : ", ") + JsonText(state.failedReads[i]);
      out += "]";
    }
    out += "}\n";
    return;
  }
  out = "camera     " + (typeKnown ? TerminalText(state.type) : std::string("(type unknown)")) +
        " on " + args_.port + " (type code " + (typeKnown ? Hex(state.typeCode) : "unknown") +
        ", version code " + (versionKnown ? Hex(state.versionCode) : "unknown") + ")\n";
  if (settings) {
    out += std::string("mode       ") + ModeName(state.mode) + "\n" +
           "exposure   " + std::to_string(state.exposureUs) + " us (" +
           std::to_string(state.exposureLines) + " lines)\n" + "rate       " +
           (fps != 0 ? std::to_string(fps) + " fps" : std::string("unknown")) + " (index " +
           std::to_string(state.rateIndex) + ")\n" + "gain       " + std::to_string(state.gain) +
           "\n";
  }
  if (state.rangeKnown)
    out += "range      " + std::to_string(state.minUs) + " to " + std::to_string(state.maxUs) +
           " us for this mode and rate\n";
}

// One setting through the panel's own operation, the console "typing" the
// value into the field it reads; false when the driver refused it.
bool Tool::Apply(const SettingChange& change) {
  view_.typed = display_;
  view_.messages.clear();
  switch (change.setting) {
    case Setting::Gain:
      view_.typed.gain = change.value;
      control_.OnApplyGain();
      break;
    case Setting::Exposure:
      view_.typed.exposureUs = change.value;
      control_.OnApplyExposure();
      break;
    case Setting::Mode:
      change.value == 0 ? control_.OnModeContinuous() : control_.OnModeEdgeTrigger();
      break;
    case Setting::Rate:
      view_.frameRate = change.value;
      control_.OnSelchangeFrameRate();
      break;
  }
  return view_.messages.empty();
}

int Tool::ApplyAll(const std::vector<SettingChange>& changes) {
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (Apply(changes[i])) continue;
    Error(args_.port + ": the camera refused " + changes[i].text + " (driver error " +
          std::to_string(watch_.lastError) + ")");
    std::string applied, notApplied, appliedJson, notAppliedJson;
    for (std::size_t j = 0; j < changes.size(); ++j) {
      std::string& list = j < i ? applied : notApplied;
      std::string& json = j < i ? appliedJson : notAppliedJson;
      list += (list.empty() ? "" : ", ") + changes[j].text;
      json += (json.empty() ? "" : ", ") + JsonText(changes[j].text);
    }
    std::fprintf(stderr, "zelcam-ctl: applied: %s; not applied: %s\n",
                 applied.empty() ? "none" : applied.c_str(), notApplied.c_str());
    JsonError(", \"applied\": [" + appliedJson + "], \"not_applied\": [" + notAppliedJson + "]");
    return kFailed;
  }
  return kDone;
}

// What the camera really holds after the changes: opened again and read in
// full, as a reconnect of the panel would; a value it keeps other than the
// one asked for gets a line on stderr.
int Tool::ReadBack(const std::vector<SettingChange>& changes) {
  control_.OnSelchangePort();
  if (control_.cameraHandle() == nullptr) {
    Error(args_.port + ": the read-back failed: " +
          OpenFailure(args_.port, driver_.GetLastError()));
    JsonError();
    return kFailed;
  }
  const CameraState state = ReadState(false, true);
  if (!ReportFailedReads(state)) {
    Print(state);
    return kFailed;
  }
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const SettingChange& change = changes[i];
    bool later = false;  // only the last value asked for a setting counts
    for (std::size_t j = i + 1; j < changes.size(); ++j) later = later || changes[j].setting == change.setting;
    if (later) continue;
    std::string kept;
    switch (change.setting) {
      case Setting::Gain:
        if (state.gain != change.value) kept = std::to_string(state.gain);
        break;
      case Setting::Exposure:
        if (state.exposureUs != change.value) kept = std::to_string(state.exposureUs) + " us";
        break;
      case Setting::Mode:
        if (state.mode != change.value) kept = std::string("mode ") + ModeName(state.mode);
        break;
      case Setting::Rate:
        if (state.rateIndex != change.value)
          kept = std::to_string(zelcam::ctl::FramesPerSecond(state.rateIndex)) + " fps";
        break;
    }
    if (!kept.empty())
      std::fprintf(stderr, "zelcam-ctl: %s: the camera keeps %s\n", change.text.c_str(), kept.c_str());
  }
  Print(state);
  return kDone;
}

int Tool::Show() {
  const CameraState state = ReadState(false, true);
  const bool complete = ReportFailedReads(state);
  Print(state);
  return complete ? kDone : kFailed;
}

int Tool::Get() {
  const CameraState state = ReadState(false, false);
  const char* needs = "zelCamGetConfigParam";
  if (args_.reading == Reading::Type) needs = "zelCamGetTypeCode";
  if (args_.reading == Reading::Version) needs = "zelCamGetVerCode";
  if (state.Has(needs)) {
    Error(args_.port + ": " + needs + " failed (driver error " +
          std::to_string(driver_.GetLastError()) + "); nothing is shown");
    JsonError();
    return kFailed;
  }
  std::string text, json;
  switch (args_.reading) {
    case Reading::Gain:
      text = std::to_string(state.gain);
      json = "\"gain\": " + text;
      break;
    case Reading::Exposure:
      text = std::to_string(state.exposureUs);
      json = "\"exposure_us\": " + text;
      break;
    case Reading::Mode:
      text = ModeName(state.mode);
      json = "\"mode\": " + JsonText(text);
      break;
    case Reading::Type:
      text = TerminalText(state.type);
      json = "\"type\": " + JsonText(state.type);
      break;
    case Reading::Version:
      text = Hex(state.versionCode);
      json = "\"version_code\": " + std::to_string(state.versionCode);
      break;
    case Reading::Rate: {
      const int32_t fps = zelcam::ctl::FramesPerSecond(state.rateIndex);
      if (fps == 0) {
        Error(args_.port + ": the camera's frame-rate index " + std::to_string(state.rateIndex) +
              " is not one of the eight rates");
        JsonError();
        return kFailed;
      }
      text = std::to_string(fps);
      json = "\"rate_fps\": " + text;
      break;
    }
  }
  out = args_.json ? "{\"port\": " + JsonText(args_.port) + ", " + json + "}\n" : text + "\n";
  return kDone;
}

bool ReadWhole(std::FILE* file, std::string& text) {
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return !std::ferror(file);
}

int Tool::Save() {
  const CameraState state = ReadState(false, false);
  if (!ReportFailedReads(state)) {
    JsonError();
    return kFailed;
  }
  if ((state.mode != 0 && state.mode != 1) || zelcam::ctl::FramesPerSecond(state.rateIndex) == 0) {
    Error(args_.port + ": the camera's work mode (" + std::to_string(state.mode + 1) +
          ") or frame-rate index (" + std::to_string(state.rateIndex) +
          ") is not one a settings file holds; nothing saved");
    JsonError();
    return kFailed;
  }
  const std::string text = zelcam::ctl::WriteSettingsFile(
      {state.type, state.typeCode, state.versionCode},
      {state.mode, state.rateIndex, state.exposureUs, state.gain});
  if (args_.file == "-") {
    out = text;  // with --json too: the file is the one object
    return kDone;
  }
  std::string error;
  if (!zelcam::ctl::ReplaceFileContents(args_.file, text, error)) {
    Error(args_.file + ": cannot write the settings file: " + error +
          "; a file that was there is left as it was");
    JsonError();
    return kFailed;
  }
  if (args_.json)
    out = "{\"port\": " + JsonText(args_.port) + ", \"saved\": " + JsonText(args_.file) + "}\n";
  return kDone;
}

int Tool::Load() {
  // The whole file is checked before the camera is opened.
  std::string text;
  bool read = false;
  if (args_.file == "-") {
    read = ReadWhole(stdin, text);
  } else if (std::FILE* file = std::fopen(args_.file.c_str(), "rb")) {
    read = ReadWhole(file, text);
    std::fclose(file);
  }
  zelcam::ctl::SettingsFile settings;
  std::string error;
  if (!read) {
    Error(args_.file + ": cannot read the settings file: " + std::strerror(errno));
    JsonError();
    return kUsage;
  }
  if (!zelcam::ctl::ReadSettingsFile(text, settings, error)) {
    Error(args_.file + ": " + error + "; nothing was sent");
    JsonError();
    return kUsage;
  }
  if (const int opened = Open(args_.port); opened != kDone) {
    JsonError();
    return opened;
  }
  if (!args_.anyType && settings.camera.typeCode != control_.typeCode()) {
    Error(args_.file + " was saved from a camera of type code " + Hex(settings.camera.typeCode) +
          " (" + TerminalText(settings.camera.type) + "); the camera on " + args_.port +
          " has type code " + Hex(control_.typeCode()) + " (" + TerminalText(display_.statusText) +
          "); nothing was sent (--any-type loads it anyway)");
    JsonError();
    return kUsage;
  }
  if (const int applied = ApplyAll(settings.changes); applied != kDone) return applied;
  return ReadBack(settings.changes);
}

int Tool::Store() {
  control_.OnStoreToMemory();
  if (control_.connected() == 0) {
    Error(args_.port + ": the camera did not store its settings (driver error " +
          std::to_string(driver_.GetLastError()) + ")");
    JsonError(", \"stored\": false");
    return kFailed;
  }
  if (args_.json) out = "{\"port\": " + JsonText(args_.port) + ", \"stored\": true}\n";
  return kDone;
}

int Tool::Factory() {
  view_.messages.clear();
  control_.OnRestoreFactory();
  if (!view_.messages.empty()) {
    Error(args_.port + ": the camera refused the factory restore (driver error " +
          std::to_string(watch_.lastError) + ")");
    JsonError();
    return kFailed;
  }
  // The record as the restore left it.
  const CameraState state = ReadState(true, true);
  const bool complete = ReportFailedReads(state);
  Print(state);
  return complete ? kDone : kFailed;
}

int Tool::List() {
  bool found = false;
  std::string text, json;
  for (int number = 1; number <= kPortCount; ++number) {
    const std::string port = "COM" + std::to_string(number);
    view_.port = {number - 1, port};
    control_.OnSelchangePort();
    std::string line, object = "{\"port\": " + JsonText(port);
    if (control_.cameraHandle() != nullptr) {
      found = true;
      const int32_t version = driver_.GetVerCode(control_.cameraHandle(), nullptr);
      line = TerminalText(display_.statusText) + " (type code " + Hex(control_.typeCode()) +
             ", version code " + Hex(version) + ")";
      object += ", \"type\": " + JsonText(display_.statusText) +
                ", \"type_code\": " + std::to_string(control_.typeCode()) +
                ", \"version_code\": " + std::to_string(version) + "}";
      control_.OnCloseCamera();
    } else if (!driver_.isLoaded()) {
      return Open(port);  // says there is no library
    } else {
      const int32_t code = driver_.GetLastError();
      line = "no camera (driver error " + std::to_string(code) +
             (code == kPortDenied ? ": this user may not open the port; see the dialout group)" : ")");
      object += ", \"type\": null, \"error_code\": " + std::to_string(code) + "}";
    }
    text += port + "  " + line + "\n";
    json += (json.empty() ? "" : ", ") + object;
  }
  out = args_.json ? "[" + json + "]\n" : text;
  return found ? kDone : kNoCamera;
}

int Tool::Run() {
  if (!control_.Start()) {
    Error("the camera's parameter record could not be allocated");
    return kFailed;
  }
  if (args_.command == Command::List) return List();
  if (args_.command == Command::Load) {
    const int result = Load();
    control_.OnCloseCamera();
    return result;
  }
  if (const int opened = Open(args_.port); opened != kDone) {
    JsonError();
    return opened;
  }
  int result = kDone;
  switch (args_.command) {
    case Command::Show: result = Show(); break;
    case Command::Get: result = Get(); break;
    case Command::Set:
      result = ApplyAll(args_.changes);
      if (result == kDone) result = ReadBack(args_.changes);
      break;
    case Command::Save: result = Save(); break;
    case Command::Store: result = Store(); break;
    case Command::Factory: result = Factory(); break;
    case Command::Load:
    case Command::List:
    case Command::Help:
    case Command::Version: break;
  }
  control_.OnCloseCamera();
  return result;
}

// Standard output in one piece; a failed write (a full disk, a closed pipe)
// is an error, not a silent success.
int WriteOutput(const std::string& text, int result) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
    std::fprintf(stderr, "zelcam-ctl: cannot write the output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    return result == kDone ? kFailed : result;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // The driver's texts are in the user's character set.
  std::setlocale(LC_CTYPE, "");
#if defined(_WIN32)
  // The same bytes as on Linux: a settings file on standard output is the
  // file save writes, and lines end in "\n" for the tools reading them.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  Arguments arguments;
  std::string error;
  if (!zelcam::ctl::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), arguments,
                                   error)) {
    std::fprintf(stderr, "zelcam-ctl: %s\n(zelcam-ctl --help tells more)\n", error.c_str());
    return WriteOutput(arguments.json ? "{\"error\": " + JsonText(error) + "}\n" : "", kUsage);
  }
  if (arguments.command == Command::Help) return WriteOutput(zelcam::ctl::UsageText(), kDone);
  if (arguments.command == Command::Version)
    return WriteOutput(std::string("zelcam-ctl ") + ZELCAM_VERSION_STRING + "\n", kDone);
  Tool tool(arguments);
  const int result = tool.Run();
  return WriteOutput(tool.out, result);
}
