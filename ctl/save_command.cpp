// save: the camera's settings to a settings file. The camera is read and
// closed first, so a slow reader of the file (a pipe) holds no port.
#include "control/settings_file_io.h"
#include "ctl/commands.h"
#include "ctl/ctl_session.h"
#include "ctl/driver_messages.h"
#include "ctl/exit_status.h"
#include "ctl/file_argument.h"
#include "ctl/output_keys.h"
#include "ctl/terminal_text.h"

namespace zelcam::ctl {

int RunSave(Session& session) {
  CameraControl& control = session.control;
  const std::string& port = session.args.port;
  if (!control.lastResults().fullRead.succeeded()) {
    session.Error(port + ": zelCamGetConfigParam failed (" + DriverErrorText(control.LastDriverError()) +
                  "); nothing saved");
    session.JsonFailure();
    return kFailed;
  }
  SettingsFile file;
  SaveProblem problem;
  if (!SettingsOfCamera(control, file, problem)) {
    session.Error(port + ": " + DescribeSaveProblem(problem) + "; nothing saved");
    session.JsonFailure();
    return kFailed;
  }
  const std::string text = WriteSettingsText(file);
  control.OnCloseCamera();
  if (session.args.file == "-") {
    session.out = text;  // with --json too: the file is the one object
    return kDone;
  }
  FileProblem written;
  if (!ReplaceFileContents(FilePathFromArgument(session.args.file), text, written)) {
    session.Error(TerminalText(session.args.file) + ": cannot write the settings file: " +
                  DescribeFileProblem(written) + "; a file that was there is left as it was");
    session.JsonFailure();
    return kFailed;
  }
  if (session.args.json) {
    JsonWriter json;
    json.BeginObject()
        .Key(output_keys::kPort).String(port)
        .Key(output_keys::kSaved).String(FileArgumentInUtf8(session.args.file))
        .EndObject();
    session.out = json.Text() + "\n";
  }
  return kDone;
}

}  // namespace zelcam::ctl
