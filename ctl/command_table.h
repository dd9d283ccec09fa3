// zelcam-ctl's commands in one table: what the command line takes, what
// the usage says, whether the camera is opened for the command, and what
// runs it.
#ifndef ZELCAM_CTL_COMMAND_TABLE_H
#define ZELCAM_CTL_COMMAND_TABLE_H

#include <string>

#include "ctl/ctl_arguments.h"

namespace zelcam::ctl {

class Session;

enum class CameraOpen {
  No,              // help, version; list, whose ports each get a process of their own
  Reading,         // opened and its settings read, as a port choice in the panel
  WithoutReading,  // opened for its type and version only
  ByCommand,       // the command opens it once it knows what it needs
};

struct CommandEntry {
  Command command;
  const char* name;
  bool onPort;            // PORT COMMAND, or the command alone
  const char* operands;   // as the usage writes them
  int minOperands;
  int maxOperands;        // -1: any number
  CameraOpen open;
  int (*run)(Session& session);
  // The command's lines of the usage; null for a command of zelcam-ctl's
  // own (a port probe of list on Windows). "{gain_min}", "{gain_max}" and
  // "{rates}" stand for the bounds and the frame-rate list.
  const char* usage;
};

const CommandEntry* FindCommand(Command command);
const CommandEntry* FindCommand(const std::string& name);
// Every command word, in the usage's order.
struct CommandList {
  const CommandEntry* first;
  const CommandEntry* last;
  const CommandEntry* begin() const { return first; }
  const CommandEntry* end() const { return last; }
};
CommandList AllCommands();

}  // namespace zelcam::ctl

#endif
