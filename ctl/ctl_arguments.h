// The command line of zelcam-ctl, checked in full before any driver call.
#ifndef ZELCAM_CTL_CTL_ARGUMENTS_H
#define ZELCAM_CTL_CTL_ARGUMENTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace zelcam::ctl {

enum class Command { Show, Set, Store, Factory, Help, Version };

enum class Setting { Gain, Exposure, Mode, Rate };

struct SettingChange {
  Setting setting;
  int32_t value;     // gain, microseconds, display mode index (0, 1), frame-rate index
  std::string text;  // as given, "gain=500", for messages
};

struct Arguments {
  Command command = Command::Help;
  std::string port;  // "COM1" to "COM4"
  std::vector<SettingChange> changes;
  bool json = false;
  bool trace = false;
};

// Parses argv[1..]; on bad input returns false and says in error what was
// wrong and what is allowed.
bool ParseArguments(const std::vector<std::string>& arguments, Arguments& parsed,
                    std::string& error);

extern const char kUsage[];

}  // namespace zelcam::ctl

#endif
