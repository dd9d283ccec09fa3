#include "ctl/ctl_arguments.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "driver/zelcamera_params.h"

namespace zelcam::ctl {
namespace {

constexpr int32_t kFrameRates[] = ZELCAM_FRAME_RATES;

// Decimal digits with an optional minus sign, within 32 bits: nothing else.
bool WholeNumber(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && text[i] == '-' && text.size() > 1)))
      return false;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

std::string RateList() {
  std::string list;
  for (int32_t rate : kFrameRates) list += (list.empty() ? "" : ", ") + std::to_string(rate);
  return list;
}

bool ParseChange(const std::string& text, SettingChange& change, std::string& error) {
  const auto equals = text.find('=');
  const std::string key = text.substr(0, equals);
  const std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
  change.text = text;
  if (equals == std::string::npos) {
    error = "'" + text + "' is not NAME=VALUE; names: gain, exposure, mode, rate";
    return false;
  }
  if (key == "gain") {
    change.setting = Setting::Gain;
    if (!WholeNumber(value, change.value) || change.value < ZELCAM_GAIN_MIN ||
        change.value > ZELCAM_GAIN_MAX) {
      error = "gain '" + value + "': a whole number from 0 to 1023 is allowed";
      return false;
    }
    return true;
  }
  if (key == "exposure") {
    change.setting = Setting::Exposure;
    if (!WholeNumber(value, change.value)) {
      error = "exposure '" + value + "': a whole number of microseconds is allowed";
      return false;
    }
    return true;
  }
  if (key == "mode") {
    change.setting = Setting::Mode;
    if (value == "continuous") change.value = 0;
    else if (value == "edge") change.value = 1;
    else {
      error = "mode '" + value + "': continuous or edge is allowed";
      return false;
    }
    return true;
  }
  if (key == "rate") {
    change.setting = Setting::Rate;
    int32_t rate = 0;
    if (WholeNumber(value, rate)) {
      for (std::size_t i = 0; i < std::size(kFrameRates); ++i) {
        if (kFrameRates[i] == rate) {
          change.value = static_cast<int32_t>(i);
          return true;
        }
      }
    }
    error = "rate '" + value + "': one of " + RateList() + " frames per second is allowed";
    return false;
  }
  error = "unknown setting '" + key + "'; names: gain, exposure, mode, rate";
  return false;
}

}  // namespace

const char kUsage[] =
    "usage: zelcam-ctl [--json] [--trace] PORT COMMAND [NAME=VALUE ...]\n"
    "\n"
    "The camera on PORT (COM1 to COM4), through the camera maker's driver library,\n"
    "with the same operations and rules as the panel. The camera is closed at the end.\n"
    "\n"
    "commands:\n"
    "  show                     the camera's type, version, settings and exposure range\n"
    "  set NAME=VALUE ...       applies the settings in the order given, then shows\n"
    "                           what the camera holds (clamped, rounded to whole lines)\n"
    "      gain=N               0 to 1023\n"
    "      exposure=US          microseconds; kept inside the range for the work mode\n"
    "                           and frame rate\n"
    "      mode=continuous|edge the work mode (edge: edge trigger)\n"
    "      rate=FPS             20, 25, 30, 40, 50, 60, 65 or 70\n"
    "  store                    stores the current settings in the camera's memory\n"
    "  factory                  restores the factory settings, then shows them\n"
    "\n"
    "options:\n"
    "  --json                   show as one JSON object\n"
    "  --trace                  every driver call, its arguments and result, on stderr\n"
    "  --help, --version\n"
    "\n"
    "exit codes: 0 done; 1 the driver refused a setting, the store or the restore\n"
    "(the settings before it stay applied); 2 bad command line (nothing was sent);\n"
    "3 no camera on that port, or no driver library.\n"
    "\n"
    "examples:\n"
    "  zelcam-ctl COM1 show\n"
    "  zelcam-ctl COM1 set mode=edge rate=40 exposure=20000 gain=500\n"
    "  zelcam-ctl --json COM2 show\n"
    "  zelcam-ctl COM1 factory && zelcam-ctl COM1 store\n";

bool ParseArguments(const std::vector<std::string>& arguments, Arguments& parsed,
                    std::string& error) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    if (argument == "--json") parsed.json = true;
    else if (argument == "--trace") parsed.trace = true;
    else if (argument == "--help" || argument == "-h") {
      parsed.command = Command::Help;
      return true;
    } else if (argument == "--version") {
      parsed.command = Command::Version;
      return true;
    } else if (argument.rfind("--", 0) == 0) {
      error = "unknown option " + argument + "; options: --json, --trace, --help, --version";
      return false;
    } else {
      words.push_back(argument);
    }
  }
  if (words.size() < 2) {
    error = "a port and a command are needed: zelcam-ctl PORT show|set|store|factory";
    return false;
  }
  parsed.port = words[0];
  if (parsed.port.size() != 4 || parsed.port.compare(0, 3, "COM") != 0 || parsed.port[3] < '1' ||
      parsed.port[3] > '4') {
    error = "port '" + parsed.port + "': COM1, COM2, COM3 or COM4 is allowed";
    return false;
  }
  const std::string& command = words[1];
  if (command == "show") parsed.command = Command::Show;
  else if (command == "set") parsed.command = Command::Set;
  else if (command == "store") parsed.command = Command::Store;
  else if (command == "factory") parsed.command = Command::Factory;
  else {
    error = "unknown command '" + command + "'; commands: show, set, store, factory";
    return false;
  }
  if (parsed.command == Command::Set && words.size() == 2) {
    error = "set needs at least one NAME=VALUE (gain, exposure, mode, rate)";
    return false;
  }
  if (parsed.command != Command::Set && words.size() > 2) {
    error = command + " takes no settings";
    return false;
  }
  for (std::size_t i = 2; i < words.size(); ++i) {
    SettingChange change{};
    if (!ParseChange(words[i], change, error)) return false;
    parsed.changes.push_back(change);
  }
  return true;
}

}  // namespace zelcam::ctl
