// The command line of zelcam-ctl, checked in full before any driver call.
#ifndef ZELCAM_CTL_CTL_ARGUMENTS_H
#define ZELCAM_CTL_CTL_ARGUMENTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace zelcam::ctl {

enum class Command { Show, Set, Get, Save, Load, Store, Factory, List, Help, Version };

enum class Setting { Gain, Exposure, Mode, Rate };

struct SettingChange {
  Setting setting;
  int32_t value;     // gain, microseconds, display mode index (0, 1), frame-rate index
  std::string text;  // as given, "gain=500", for messages
};

// What `get` prints.
enum class Reading { Gain, Exposure, Rate, Mode, Type, Version };

struct Arguments {
  Command command = Command::Help;
  std::string port;  // "COM1" to "COM4", as the driver spells it
  std::vector<SettingChange> changes;
  Reading reading = Reading::Gain;
  std::string file;  // save and load; "-" for standard output or input
  bool json = false;
  bool trace = false;
  bool anyType = false;
};

// Parses argv[1..]; on bad input returns false and says in error what was
// wrong and what is allowed.
bool ParseArguments(const std::vector<std::string>& arguments, Arguments& parsed,
                    std::string& error);

// One NAME=VALUE of `set`, with the bounds of the command line.
bool ParseSettingChange(const std::string& text, SettingChange& change, std::string& error);

// The frames per second at a frame-rate index; 0 for an index outside the list.
int32_t FramesPerSecond(int32_t index);

// What --help prints.
std::string UsageText();

}  // namespace zelcam::ctl

#endif
