/*
 * Carries out a window's save and load of a settings file and shows a box when something needs
 * saying. A save shows one only on failure. A load goes through the file's checks, the connection
 * and the camera type before it sends anything, then applies the settings and reads the camera
 * back.
 */
#include "control/settings_file_actions.h"

#include "control/settings_file_io.h"
#include "control/settings_file_messages.h"

namespace zelcam {

bool SaveSettingsToFile(CameraControl& control, ControlView& view, const std::filesystem::path& path) {
  SaveProblem problem;
  if (SaveCameraSettings(control, path, problem)) return true;
  view.ShowMessage(SettingsNotSavedMessage(path, problem));
  return false;
}

bool LoadSettingsFromFile(CameraControl& control, ControlView& view,
                          const std::filesystem::path& path, const AskUser& ask) {
  // The whole file is checked before anything reaches the camera.
  SettingsFile file;
  SettingsProblem problem;
  if (!LoadSettingsFile(path, file, problem)) {
    view.ShowMessage(FileNotLoadedMessage(path, SettingsProblemReason(problem)));
    return false;
  }
  if (control.cameraHandle() == nullptr) {
    SaveProblem notConnected;
    notConnected.code = SaveProblemCode::NotConnected;
    view.ShowMessage(FileNotLoadedMessage(path, SaveProblemReason(notConnected)));
    return false;
  }
  // The question is asked only when the type codes differ; a no ends the load without a further
  // box.
  if (!SavedFromSameType(file, control) &&
      !ask(OtherCameraTypeQuestion(path, file.camera, control.typeName(), control.typeCode())))
    return false;

  const SettingsApplyReport report = control.ApplySettings(file.settings);
  // What the camera holds now, whatever it took.
  const bool readBack = control.ReadBack();
  const int32_t readBackError = readBack ? 0 : control.LastDriverError();
  // A failed read-back brings up the box even when every setting was taken, and the result is then
  // still true.
  if (!readBack || !TookEverySettingAsAsked(report))
    view.ShowMessage(ApplyReportMessage(path, report, readBack, readBackError));
  return TookEverySettingAsAsked(report);
}

}  // namespace zelcam
