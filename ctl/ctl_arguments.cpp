/*
 * Turns the command line into an Arguments value and writes the usage texts. ParseArguments first
 * separates options from words, then finds the port and the command among the words, and hands
 * what is left to ParseOperands, which checks the number of operands and their form. A parser that
 * fails returns false with a message in error, and the values parsed up to then may be half
 * filled. The usage is built from the same option and command tables that the parser searches.
 * Nothing here touches the camera.
 */
#include "ctl/ctl_arguments.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "control/control_messages.h"
#include "ctl/command_table.h"

namespace zelcam::ctl {
namespace {

// The options, as the emulator has them: one table for the parser and the
// usage.
struct OptionSpec {
  const char* name;
  const char* alias;  // or null
  enum Kind { Flag, Help, Version, EndOfOptions } kind;
  // The member of Arguments that the option sets to true. It is used only for Flag and is null for
  // the other kinds.
  bool Arguments::*flag;  // for Flag
  // Null when another row's line already names the option, as the line of --help does for
  // --version.
  const char* usage;
};

// The parser and the usage both walk this table, so a new flag needs a member in Arguments and a
// row here, and no new case in ParseArguments.
constexpr OptionSpec kOptions[] = {
    {"--json", nullptr, OptionSpec::Flag, &Arguments::json,
     "  --json                   print one JSON object (list: one array)\n"},
    {"--trace", nullptr, OptionSpec::Flag, &Arguments::trace,
     "  --trace                  every driver call, its arguments and result, on stderr\n"},
    {"--any-type", nullptr, OptionSpec::Flag, &Arguments::anyType,
     "  --any-type               load a settings file saved from another camera type\n"},
    {"--", nullptr, OptionSpec::EndOfOptions, nullptr,
     "  --                       ends the options\n"},
    {"--help", "-h", OptionSpec::Help, nullptr, "  --help, --version\n"},
    {"--version", nullptr, OptionSpec::Version, nullptr, nullptr},
};

// For the unknown-option message: the names are joined by commas, and an alias such as -h is left
// out.
std::string OptionNames() {
  std::string names;
  for (const OptionSpec& option : kOptions) names += (names.empty() ? "" : ", ") + std::string(option.name);
  return names;
}

// Commands on a port are joined by "|", as in "show|get|set", and the others by commas, as in
// "list, help". A command without usage lines is not named.
std::string CommandNames(bool onPort) {
  std::string names;
  for (const CommandEntry& entry : AllCommands())
    if (entry.usage != nullptr && entry.onPort == onPort)
      names += (names.empty() ? "" : onPort ? "|" : ", ") + std::string(entry.name);
  return names;
}

// Decimal digits with an optional minus sign, within 32 bits: nothing else.
bool WholeNumber(const std::string& text, int32_t& value) {
  if (text.empty()) return false;
  // The characters are checked before strtoll, which would accept leading spaces, a plus sign and
  // trailing text. So "+5", " 5", "5us" and a lone "-" are refused.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && text[i] == '-' && text.size() > 1)))
      return false;
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
  // number. A number too long even for long long is caught by ERANGE; 2147483648 is parsed and
  // then fails the comparison with INT32_MAX.
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

constexpr const char* kSettingNames = "gain, exposure, mode, rate";

// What a usage block's "{...}" stand for.
std::string Filled(std::string text) {
  const struct {
    const char* field;
    std::string value;
  } fields[] = {{"{gain_min}", std::to_string(kGainMin)},
                {"{gain_max}", std::to_string(kGainMax)},
                {"{rates}", FrameRateList()}};
  // Each search starts again at the beginning of the text, so a value must not contain its own
  // field, or the loop would not end.
  for (const auto& field : fields)
    for (std::size_t at; (at = text.find(field.field)) != std::string::npos;)
      text.replace(at, std::string(field.field).size(), field.value);
  return text;
}

bool ParsePort(const std::string& word, std::string& port, std::string& error) {
  std::string upper;
  // The port is kept in capitals whatever was typed: "com2" gives "COM2". The cast is needed
  // because toupper is undefined for a negative char.
  for (const char c : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The length is tested first, so that upper[3] exists; it also refuses "COM10".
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

// The operands after the command word, as the command takes them.
bool ParseOperands(const CommandEntry& entry, const std::vector<std::string>& operands,
                   Arguments& parsed, std::string& error) {
  const int count = static_cast<int>(operands.size());
  // With maxOperands at -1 only the minimum counts: set fails with no operand and takes any larger
  // number. For store both limits are 0, so one extra word fails.
  if (count < entry.minOperands || (entry.maxOperands >= 0 && count > entry.maxOperands)) {
    // The default wording fits only commands without operands; a new command that takes some needs
    // a case of its own.
    switch (entry.command) {
      case Command::Set: error = std::string("set needs at least one NAME=VALUE (") + kSettingNames + ")"; break;
      case Command::Get: error = "get needs one name: gain, exposure, rate, mode, type or version"; break;
      case Command::Save: error = "save needs one FILE (- for standard output)"; break;
      case Command::Load: error = "load needs one FILE (- for standard input)"; break;
      case Command::Help: error = "help takes at most one command"; break;
      default: error = std::string(entry.name) + " takes no arguments"; break;
    }
    return false;
  }
  // The count has been checked, so operands[0] exists for get, save and load; help has to look at
  // count again because its operand is optional.
  switch (entry.command) {
    case Command::Set:
      for (const std::string& word : operands) {
        SettingChange change;
        // The first bad word ends the parsing. The good ones are kept in the order typed, which is
        // the order set applies them in.
        if (!ParseSettingChange(word, change, error)) return false;
        parsed.changes.push_back(change);
      }
      return true;
    case Command::Get: return ParseReading(operands[0], parsed.reading, error);
    case Command::Save:
    case Command::Load:
      // An empty word passes the count, as in save "", so it is refused here.
      if (operands[0].empty()) {
        error = std::string(entry.name) + " needs a FILE name, not an empty one";
        return false;
      }
      parsed.file = operands[0];
      return true;
    case Command::Help:
      if (count == 1) {
        const CommandEntry* topic = FindCommand(operands[0]);
        // A command with no usage lines is refused like an unknown one, since there would be
        // nothing to show for it.
        if (topic == nullptr || topic->usage == nullptr) {
          error = "help '" + operands[0] + "': commands: " + CommandNames(true) + ", " +
                  CommandNames(false);
          return false;
        }
        parsed.helpTopic = operands[0];
      }
      return true;
    default: return true;
  }
}

}  // namespace

bool ParseSettingChange(const std::string& text, SettingChange& change, std::string& error) {
  const auto equals = text.find('=');
  change.text = text;
  if (equals == std::string::npos) {
    error = "'" + text + "' is not NAME=VALUE; names: " + kSettingNames;
    return false;
  }
  // The split is at the first "=", so "gain=5=6" has the value "5=6", which is then refused as a
  // number.
  const std::string key = text.substr(0, equals);
  const std::string value = text.substr(equals + 1);
  if (key == SettingName(Setting::Gain)) {
    change.setting = Setting::Gain;
    // The bounds are compared only after WholeNumber has succeeded, because on failure it leaves
    // the value untouched.
    if (WholeNumber(value, change.value) && change.value >= kGainMin && change.value <= kGainMax)
      return true;
    error = "gain '" + value + "': a whole number from " + std::to_string(kGainMin) + " to " +
            std::to_string(kGainMax) + " is allowed";
    return false;
  }
  if (key == SettingName(Setting::Exposure)) {
    change.setting = Setting::Exposure;
    // Only the form is checked, so exposure=-5 passes: the range depends on the camera's work mode
    // and frame rate, which are not known here.
    if (WholeNumber(value, change.value)) return true;
    error = "exposure '" + value + "': a whole number of microseconds is allowed";
    return false;
  }
  if (key == SettingName(Setting::Mode)) {
    change.setting = Setting::Mode;
    // The change holds the mode's index, not its name; a negative index means that the name is
    // unknown.
    change.value = WorkModeFromName(value);
    if (change.value >= 0) return true;
    error = "mode '" + value + "': " + WorkModeName(0) + " or " + WorkModeName(1) + " is allowed";
    return false;
  }
  if (key == SettingName(Setting::Rate)) {
    change.setting = Setting::Rate;
    int32_t rate = 0;
    // The change holds the place in the frame-rate list, not the rate typed: for rate=40 it is the
    // index of 40. Text that is no number and a rate that is not listed both give -1 and so the
    // same message.
    change.value = WholeNumber(value, rate) ? FrameRateIndex(rate) : -1;
    if (change.value >= 0) return true;
    error = "rate '" + value + "': one of " + FrameRateList() + " frames per second is allowed";
    return false;
  }
  error = "unknown setting '" + key + "'; names: " + kSettingNames;
  return false;
}

// The reverse of ParseSettingChange, with the value in the same form: an index for mode and rate,
// which is turned back into a name or frames per second, and the plain number for the other two.
std::string SettingChangeText(Setting setting, int32_t value) {
  std::string shown;
  switch (setting) {
    // An index without a name is shown as "?", since a string cannot be made from a null pointer.
    case Setting::Mode: shown = WorkModeName(value) != nullptr ? WorkModeName(value) : "?"; break;
    case Setting::Rate: shown = std::to_string(FramesPerSecond(value)); break;
    case Setting::Exposure:
    case Setting::Gain: shown = std::to_string(value); break;
  }
  return std::string(SettingName(setting)) + "=" + shown;
}

std::string UsageText() {
  std::string text =
      "usage: zelcam-ctl [OPTIONS] PORT COMMAND [ARGUMENTS]\n"
      "       zelcam-ctl [OPTIONS] list\n"
      "       zelcam-ctl help [COMMAND]\n"
      "\n"
      "The camera on PORT (COM1 to COM4, in any case), through the camera maker's driver\n"
      "library, with the same operations and rules as the panel. The camera is closed at\n"
      "the end.\n"
      "\n"
      "commands:\n";
  for (const CommandEntry& entry : AllCommands())
    if (entry.usage != nullptr) text += Filled(entry.usage);
  text += "\noptions:\n";
  for (const OptionSpec& option : kOptions)
    if (option.usage != nullptr) text += option.usage;
  text +=
      "\n"
      "exit codes: 0 done; 1 the driver refused a setting or failed the store or the\n"
      "restore, a read failed (nothing is printed as the camera's), or the output could\n"
      "not be written; 2 bad command line or settings file (nothing was sent); 3 no camera\n"
      "opened on that port (list: on any port), or no driver library; 4 the driver\n"
      "reported a setting failed and the camera could not be read back: whether it took\n"
      "the value is unknown.\n"
      "\n"
      "environment (the stand-in driver):\n"
      "  ZELCAM_COM1 ... ZELCAM_COM4  the serial device of each port, such as\n"
      "                           ZELCAM_COM1=/dev/ttyUSB0 (default /dev/ttyS0 ... /dev/ttyS3)\n"
      "  ZELCAM_TIMEOUT_MS        the reply deadline, 1 to 60000 ms (default 400)\n"
      "\n"
      "examples:\n"
      "  zelcam-ctl COM1 show\n"
      "  zelcam-ctl COM1 set mode=edge rate=40 exposure=20000 gain=500\n"
      "  zelcam-ctl COM1 save line3.json && zelcam-ctl --any-type COM2 load line3.json\n"
      "  gain=$(zelcam-ctl COM1 get gain)\n"
      "  zelcam-ctl --json list\n"
      "  zelcam-ctl COM1 factory && zelcam-ctl COM1 store\n";
  return text;
}

std::string CommandUsageText(const std::string& command) {
  const CommandEntry* entry = FindCommand(command);
  // A word that is no command, or one without usage lines, gets the whole usage instead.
  if (entry == nullptr || entry->usage == nullptr) return UsageText();
  // For get this gives "usage: zelcam-ctl [OPTIONS] PORT get NAME", and for help "usage:
  // zelcam-ctl help [COMMAND]". A command with empty operands gets no trailing space.
  std::string synopsis = std::string("usage: zelcam-ctl ") + (entry->command == Command::Help ? "" : "[OPTIONS] ") +
                         (entry->onPort ? "PORT " : "") + entry->name;
  if (*entry->operands != '\0') synopsis += std::string(" ") + entry->operands;
  return synopsis + "\n\n" + Filled(entry->usage);
}

bool ParseArguments(const std::vector<std::string>& arguments, Arguments& parsed,
                    std::string& error) {
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    // A lone "-" is a word because save and load take it as their FILE. An empty argument is a
    // word too, so that a later check can name what is wrong with it. After "--" a file name may
    // begin with a dash.
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      words.push_back(argument);
      continue;
    }
    const OptionSpec* option = nullptr;
    for (const OptionSpec& known : kOptions)
      if (argument == known.name || (known.alias != nullptr && argument == known.alias)) option = &known;
    if (option == nullptr) {
      error = "unknown option " + argument + "; options: " + OptionNames();
      return false;
    }
    switch (option->kind) {
      case OptionSpec::Flag: parsed.*(option->flag) = true; break;
      case OptionSpec::EndOfOptions: optionsEnded = true; break;
      // Help and version end the parsing at once, so whatever follows them is not checked; an
      // unknown option before them is still an error.
      case OptionSpec::Help: parsed.command = Command::Help; return true;
      case OptionSpec::Version: parsed.command = Command::Version; return true;
    }
  }
  if (words.empty()) {
    error = "a port and a command are needed: zelcam-ctl PORT " + CommandNames(true) +
            ", or zelcam-ctl " + CommandNames(false);
    return false;
  }
  // The first word is either a command that takes no port or a port. A port command in first
  // place, as in "show" alone, is therefore reported as a bad port.
  const CommandEntry* entry = FindCommand(words[0]);
  std::size_t operandsFrom = 1;
  if (entry == nullptr || entry->onPort) {
    if (!ParsePort(words[0], parsed.port, error)) return false;
    if (words.size() < 2) {
      error = "a command is needed after the port: " + CommandNames(true);
      return false;
    }
    entry = FindCommand(words[1]);
    if (entry == nullptr || !entry->onPort) {
      // In "COM1 list" the command is known but takes no port, and the message then says so as
      // well.
      error = "unknown command '" + words[1] + "' after a port; commands: " + CommandNames(true) +
              (entry != nullptr ? "; " + words[1] + " takes no port" : "");
      return false;
    }
    operandsFrom = 2;
  }
  parsed.command = entry->command;
  if (!ParseOperands(*entry, std::vector<std::string>(words.begin() + operandsFrom, words.end()),
                     parsed, error))
    return false;
  // Checked last because options may stand anywhere on the line, and the command is known only by
  // now.
  if (parsed.anyType && parsed.command != Command::Load) {
    error = "--any-type is for load only";
    return false;
  }
  return true;
}

}  // namespace zelcam::ctl
