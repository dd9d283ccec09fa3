// The windows' two settings-file actions, the same for both front ends:
// "save settings to file" and "load settings from file" on the connected
// camera, with zelcam-ctl's format and checks, telling the user through the
// window's ControlView in its language.
#ifndef ZELCAM_CONTROL_SETTINGS_FILE_ACTIONS_H
#define ZELCAM_CONTROL_SETTINGS_FILE_ACTIONS_H

#include <filesystem>
#include <functional>
#include <string>

#include "control/camera_control.h"
#include "control/control_view.h"

namespace zelcam {

// The window's yes/no box; true when the user answers yes.
using AskUser = std::function<bool(const std::string& question)>;

// The open camera's settings, read afresh (the window shows them), written
// to path. False, and a box says why, when nothing was written; a file that
// was there is then left as it was.
bool SaveSettingsToFile(CameraControl& control, ControlView& view, const std::filesystem::path& path);

// The file at path sent to the open camera. A file that is no settings file
// changes nothing, and a box says why; one saved from a camera of another
// type is sent only when ask says yes. A box names what the camera did not
// take as asked (refused, clamped, not sent), and the window shows what the
// camera holds afterwards, read back. True when the camera took every
// setting as asked.
bool LoadSettingsFromFile(CameraControl& control, ControlView& view,
                          const std::filesystem::path& path, const AskUser& ask);

}  // namespace zelcam

#endif
