// zelcam-ctl: the camera from a terminal and from scripts, through the same
// camera control as the panel.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/json_writer.h"
#include "ctl/command_table.h"
#include "ctl/ctl_arguments.h"
#include "ctl/ctl_session.h"
#include "ctl/exit_status.h"
#include "ctl/output_keys.h"
#include "ctl/terminal_text.h"
#include "res/version.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace zelcam::ctl;

// Standard output in one piece; a failed write (a full disk, a closed pipe)
// is an error, not a silent success.
int WriteOutput(const std::string& text, int status) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
    std::fprintf(stderr, "zelcam-ctl: cannot write the output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    return status == kDone ? kFailed : status;
  }
  return status;
}

int Run(const Arguments& arguments) {
  const CommandEntry* entry = FindCommand(arguments.command);
  Session session(arguments);
  if (!session.control.Start()) {
    session.Error("the camera's parameter record could not be allocated");
    session.JsonFailure();
    return WriteOutput(session.out, kFailed);
  }
  int status = kDone;
  if (entry->open == CameraOpen::Reading || entry->open == CameraOpen::WithoutReading)
    status = session.OpenCamera(entry->open == CameraOpen::Reading);
  if (status == kDone) status = entry->run(session);
  session.control.OnCloseCamera();
  return WriteOutput(session.out, status);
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
  if (!ParseArguments(std::vector<std::string>(argv + 1, argv + argc), arguments, error)) {
    std::fprintf(stderr, "zelcam-ctl: %s\n(zelcam-ctl --help tells more)\n", TerminalText(error).c_str());
    std::string json;
    if (arguments.json) {
      zelcam::JsonWriter writer;
      writer.BeginObject().Key(output_keys::kError).String(error).EndObject();
      json = writer.Text() + "\n";
    }
    return WriteOutput(json, kUsage);
  }
  if (arguments.command == Command::Help)
    return WriteOutput(arguments.helpTopic.empty() ? UsageText() : CommandUsageText(arguments.helpTopic),
                       kDone);
  if (arguments.command == Command::Version)
    return WriteOutput(std::string("zelcam-ctl ") + ZELCAM_VERSION_STRING + "\n", kDone);
  return Run(arguments);
}
