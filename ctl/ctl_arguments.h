// The command line of zelcam-ctl, checked in full before any driver call.
#ifndef ZELCAM_CTL_CTL_ARGUMENTS_H
#define ZELCAM_CTL_CTL_ARGUMENTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "control/camera_settings.h"

namespace zelcam::ctl {

enum class Command { Show, Get, Set, Save, Load, Store, Factory, List, Help, Version, PortProbe };

struct SettingChange {
  Setting setting = Setting::Gain;
  int32_t value = 0;  // display mode index (0, 1), frame-rate index, microseconds, gain
  std::string text;   // as given, "gain=500", for messages
};

// What `get` prints.
enum class Reading { Gain, Exposure, Rate, Mode, Type, Version };

struct Arguments {
  Command command = Command::Help;
  std::string port;  // "COM1" to "COM4", as the driver spells it
  std::vector<SettingChange> changes;
  Reading reading = Reading::Gain;
  std::string file;       // save and load; "-" for standard output or input
  std::string helpTopic;  // help COMMAND
  bool json = false;
  bool trace = false;
  bool anyType = false;
};

// Parses argv[1..]; on bad input returns false and says in error what was
// wrong and what is allowed.
bool ParseArguments(const std::vector<std::string>& arguments, Arguments& parsed,
                    std::string& error);

// One NAME=VALUE of `set`, with the bounds the panel keeps.
bool ParseSettingChange(const std::string& text, SettingChange& change, std::string& error);

// The NAME=VALUE of `set` for a setting's value, as a settings file gives it.
std::string SettingChangeText(Setting setting, int32_t value);

// What --help and `help` print; for a topic, that command's part.
std::string UsageText();
std::string CommandUsageText(const std::string& command);

}  // namespace zelcam::ctl

#endif
