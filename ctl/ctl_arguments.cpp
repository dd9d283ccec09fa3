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

bool ParseOneChange(const std::string& text, SettingChange& change, std::string& error) {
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

bool ParseSettingChange(const std::string& text, SettingChange& change, std::string& error) {
  return ParseOneChange(text, change, error);
}

int32_t FramesPerSecond(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(std::size(kFrameRates)) ? kFrameRates[index]
                                                                              : 0;
}

std::string UsageText() {
  return std::string(
    "usage: zelcam-ctl [OPTIONS] PORT COMMAND [ARGUMENTS]\n"
    "       zelcam-ctl [OPTIONS] list\n"
    "\n"
    "The camera on PORT (COM1 to COM4, in any case), through the camera maker's driver\n"
    "library, with the same operations and rules as the panel. The camera is closed at\n"
    "the end.\n"
    "\n"
    "commands:\n"
    "  show                     the camera's type, version, settings and exposure range\n"
    "  get NAME                 one value, bare, for $(...) in scripts: gain, exposure (us),\n"
    "                           rate (fps), mode, type or version\n"
    "  set NAME=VALUE ...       applies the settings in the order given, reads back what\n"
    "                           the camera holds and shows it; a value the camera keeps\n"
    "                           otherwise (clamped, rounded to whole lines) gets a line on\n"
    "                           stderr\n"
    "      gain=N               ") + std::to_string(ZELCAM_GAIN_MIN) + " to " +
      std::to_string(ZELCAM_GAIN_MAX) + "\n"
    "      exposure=US          microseconds; kept inside the range for the work mode\n"
    "                           and frame rate\n"
    "      mode=continuous|edge the work mode (edge: edge trigger)\n"
    "      rate=FPS             " + RateList() + "\n"
    "  save FILE                writes the camera's settings to FILE (- : standard output)\n"
    "                           as a settings file (JSON, see zelcam-ctl(1))\n"
    "  load FILE                applies a settings file (- : standard input) as set does,\n"
    "                           in the order mode, rate, exposure, gain; a file for another\n"
    "                           type code is refused unless --any-type\n"
    "  store                    stores the current settings in the camera's memory\n"
    "  factory                  restores the factory settings, then shows them\n"
    "  list                     opens COM1 to COM4 in turn and shows which have a camera;\n"
    "                           each port without one waits out the driver's open (with\n"
    "                           the stand-in driver, up to its reply deadline, twice)\n"
    "\n"
    "options:\n"
    "  --json                   print one JSON object (list: one array)\n"
    "  --trace                  every driver call, its arguments and result, on stderr\n"
    "  --any-type               load a settings file saved from another camera type\n"
    "  --                       ends the options\n"
    "  --help, --version\n"
    "\n"
    "exit codes: 0 done; 1 the driver refused a setting, the store or the restore, a read\n"
    "failed (nothing is printed as the camera's), or the output could not be written;\n"
    "2 bad command line or settings file (nothing was sent); 3 no camera on that port\n"
    "(list: on any port), or no driver library.\n"
    "\n"
    "environment (the stand-in driver):\n"
    "  ZELCAM_COM1 ... ZELCAM_COM4  the serial device of each port, such as\n"
    "                           ZELCAM_COM1=/dev/ttyUSB0 (default /dev/ttyS0 ... /dev/ttyS3)\n"
    "  ZELCAM_TIMEOUT_MS        the reply deadline, 1 to 60000 ms (default 400)\n"
    "\n"
    "examples:\n"
    "  zelcam-ctl COM1 show\n"
    "  zelcam-ctl COM1 set mode=edge rate=40 exposure=20000 gain=500\n"
    "  zelcam-ctl COM1 save line3.json && zelcam-ctl COM2 load line3.json\n"
    "  gain=$(zelcam-ctl COM1 get gain)\n"
    "  zelcam-ctl --json list\n"
    "  zelcam-ctl COM1 factory && zelcam-ctl COM1 store\n";
}

namespace {

bool ParsePort(const std::string& word, std::string& port, std::string& error) {
  std::string upper;
  for (const char c : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.size() != 4 || upper.compare(0, 3, "COM") != 0 || upper[3] < '1' || upper[3] > '4') {
    error = "port '" + word + "': COM1, COM2, COM3 or COM4 is allowed";
    return false;
  }
  port = upper;
  return true;
}

bool ParseReading(const std::string& name, Reading& reading, std::string& error) {
  static const struct {
    const char* name;
    Reading reading;
  } kReadings[] = {{"gain", Reading::Gain}, {"exposure", Reading::Exposure},
                   {"rate", Reading::Rate}, {"mode", Reading::Mode},
                   {"type", Reading::Type}, {"version", Reading::Version}};
  for (const auto& known : kReadings) {
    if (name == known.name) {
      reading = known.reading;
      return true;
    }
  }
  error = "get '" + name + "': gain, exposure, rate, mode, type or version is allowed";
  return false;
}

// PORT COMMAND [ARGUMENTS ...]
bool ParseCommand(const std::vector<std::string>& words, Arguments& parsed, std::string& error) {
  if (!ParsePort(words[0], parsed.port, error)) return false;
  const std::string& command = words[1];
  const std::size_t extra = words.size() - 2;
  if (command == "show" || command == "store" || command == "factory") {
    parsed.command = command == "show"    ? Command::Show
                     : command == "store" ? Command::Store
                                          : Command::Factory;
    if (extra != 0) {
      error = command + " takes no arguments";
      return false;
    }
  } else if (command == "set") {
    parsed.command = Command::Set;
    if (extra == 0) {
      error = "set needs at least one NAME=VALUE (gain, exposure, mode, rate)";
      return false;
    }
    for (std::size_t i = 2; i < words.size(); ++i) {
      SettingChange change{};
      if (!ParseOneChange(words[i], change, error)) return false;
      parsed.changes.push_back(change);
    }
  } else if (command == "get") {
    parsed.command = Command::Get;
    if (extra != 1) {
      error = "get needs one name: gain, exposure, rate, mode, type or version";
      return false;
    }
    if (!ParseReading(words[2], parsed.reading, error)) return false;
  } else if (command == "save" || command == "load") {
    parsed.command = command == "save" ? Command::Save : Command::Load;
    if (extra != 1 || words[2].empty()) {
      error = command + " needs one FILE (- for standard " +
              (command == "save" ? "output" : "input") + ")";
      return false;
    }
    parsed.file = words[2];
  } else {
    error = "unknown command '" + command +
            "'; commands: show, get, set, save, load, store, factory, list";
    return false;
  }
  return true;
}

}  // namespace

bool ParseArguments(const std::vector<std::string>& arguments, Arguments& parsed,
                    std::string& error) {
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      words.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--json") {
      parsed.json = true;
    } else if (argument == "--trace") {
      parsed.trace = true;
    } else if (argument == "--any-type") {
      parsed.anyType = true;
    } else if (argument == "--help" || argument == "-h") {
      parsed.command = Command::Help;
      return true;
    } else if (argument == "--version") {
      parsed.command = Command::Version;
      return true;
    } else {
      error = "unknown option " + argument +
              "; options: --json, --trace, --any-type, --help, --version, --";
      return false;
    }
  }
  if (words.size() == 1 && words[0] == "list") {
    parsed.command = Command::List;
  } else if (words.size() < 2) {
    error = "a port and a command are needed: zelcam-ctl PORT show|get|set|save|load|store|factory,"
            " or zelcam-ctl list";
    return false;
  } else if (!ParseCommand(words, parsed, error)) {
    return false;
  }
  if (parsed.anyType && parsed.command != Command::Load) {
    error = "--any-type is for load only";
    return false;
  }
  return true;
}

}  // namespace zelcam::ctl
