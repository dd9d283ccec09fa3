// One run of zelcam-ctl: the driver, the camera control and its console
// "window", what goes to standard output, and how errors are said.
#ifndef ZELCAM_CTL_CTL_SESSION_H
#define ZELCAM_CTL_CTL_SESSION_H

#include <functional>
#include <string>

#include "control/camera_control.h"
#include "control/json_writer.h"
#include "ctl/camera_state.h"
#include "ctl/console_view.h"
#include "ctl/ctl_arguments.h"
#include "ctl/driver_trace.h"

namespace zelcam::ctl {

class Session {
 public:
  explicit Session(const Arguments& arguments);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const Arguments& args;
  CameraDriver& driver;
  DisplayValues display;
  ConsoleView view;
  CameraControl control;
  // Standard output, written at the end.
  std::string out;
  // What the latest open told: the camera's type and version.
  Identity identity;

  // A line on standard error; the first is the JSON object's "error".
  void Error(const std::string& message);
  // With --json: the one object a failed command prints, with what extra
  // adds to it.
  void JsonFailure(const std::function<void(JsonWriter&)>& extra = {});
  // Opens the camera on the command's port, its settings read or not;
  // kDone, or the failure said (the JSON object too) and its exit status.
  int OpenCamera(bool readSettings);

 private:
  DriverTrace trace_;
  std::string failure_;
};

}  // namespace zelcam::ctl

#endif
