/*
 * Holds the commands as rows of one table, which the argument parser searches and the usage text
 * walks through. A row ties a word to its operand limits, to how the camera is opened beforehand
 * and to its handler. Lookups return pointers into this constant table, so they stay valid for the
 * whole run and nobody frees them.
 */
#include "ctl/command_table.h"

#include <iterator>

#include "ctl/commands.h"

namespace zelcam::ctl {
namespace {

// The order of the rows is the order in the usage. A ByCommand handler must open the camera
// itself, as RunGet does with OpenCamera. The row for help has a null run, so it has to be dealt
// with before run is called. The row for port-probe has a null usage, which keeps it out of the
// help and the lists of commands, though FindCommand still finds it.
constexpr CommandEntry kCommands[] = {
    {Command::Show, "show", true, "", 0, 0, CameraOpen::Reading, RunShow,
     "  show                     the camera's type, version, settings and exposure range\n"},
    {Command::Get, "get", true, "NAME", 1, 1, CameraOpen::ByCommand, RunGet,
     "  get NAME                 one value, bare, for $(...) in scripts: gain, exposure (us),\n"
     "                           rate (fps), mode, type or version\n"},
    {Command::Set, "set", true, "NAME=VALUE ...", 1, -1, CameraOpen::ByCommand, RunSet,
     "  set NAME=VALUE ...       applies the settings in the order given, each through the\n"
     "                           panel's own operation, reads back what the camera holds and\n"
     "                           shows it; a value the camera keeps otherwise (clamped,\n"
     "                           rounded to whole lines) gets a line on stderr\n"
     "      gain=N               {gain_min} to {gain_max}\n"
     "      exposure=US          microseconds; kept inside the range for the work mode\n"
     "                           and frame rate\n"
     "      mode=continuous|edge the work mode (edge: edge trigger)\n"
     "      rate=FPS             {rates}\n"},
    {Command::Save, "save", true, "FILE", 1, 1, CameraOpen::Reading, RunSave,
     "  save FILE                writes the camera's settings to FILE (- : standard output)\n"
     "                           as a settings file (JSON, see zelcam-ctl(1)); the camera is\n"
     "                           closed before the file is written\n"},
    {Command::Load, "load", true, "FILE", 1, 1, CameraOpen::ByCommand, RunLoad,
     "  load FILE                applies a settings file (- : standard input) with the panel's\n"
     "                           rules: work mode, frame rate, the exposure inside their\n"
     "                           range, gain; then shows what the camera took; a file for\n"
     "                           another type code is refused unless --any-type\n"},
    {Command::Store, "store", true, "", 0, 0, CameraOpen::WithoutReading, RunStore,
     "  store                    stores the current settings in the camera's memory\n"},
    {Command::Factory, "factory", true, "", 0, 0, CameraOpen::WithoutReading, RunFactory,
     "  factory                  restores the factory settings, then shows them\n"},
    {Command::List, "list", false, "", 0, 0, CameraOpen::No, RunList,
     "  list                     opens COM1 to COM4 at once, each in a process of its own, and\n"
     "                           shows which have a camera; a port without one waits out the\n"
     "                           driver's open (with the stand-in driver, up to its reply\n"
     "                           deadline, twice), all four in the time of one\n"},
    {Command::Help, "help", false, "[COMMAND]", 0, 1, CameraOpen::No, nullptr,
     "  help [COMMAND]           this help, or a command's part of it\n"},
    {Command::PortProbe, "port-probe", true, "", 0, 0, CameraOpen::No, RunPortProbe, nullptr},
};

}  // namespace

// The second pointer is one past the last row, as a range-based for expects.
CommandList AllCommands() { return {std::begin(kCommands), std::end(kCommands)}; }

const CommandEntry* FindCommand(Command command) {
  for (const CommandEntry& entry : kCommands)
    if (entry.command == command) return &entry;
  // Command::Version ends here, for example: it is set by an option and has no row.
  return nullptr;
}

const CommandEntry* FindCommand(const std::string& name) {
  // The comparison is exact, so "Show" is not found, although a port may be typed in any case.
  for (const CommandEntry& entry : kCommands)
    if (entry.name != nullptr && name == entry.name) return &entry;
  // For the first word of a command line, null makes the parser try the word as a port.
  return nullptr;
}

}  // namespace zelcam::ctl
