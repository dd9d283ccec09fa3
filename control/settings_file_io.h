// Settings files between a camera and the disk, for zelcam-ctl and the
// windows alike: the same checks, the same reasons, one implementation.
//
// A window's "load settings": LoadSettingsFile, then SavedFromSameType (ask
// the user when it is not), then CameraControl::ApplySettings and
// CameraControl::ReadBack; its "save settings": SaveCameraSettings.
#ifndef ZELCAM_CONTROL_SETTINGS_FILE_IO_H
#define ZELCAM_CONTROL_SETTINGS_FILE_IO_H

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "control/camera_control.h"
#include "control/file_replace.h"
#include "control/settings_file.h"
#include "control/settings_problem.h"

namespace zelcam {

// The file at path, read up to kSettingsFileMaxBytes and no further, and
// checked whole. False with why in problem.
bool LoadSettingsFile(const std::filesystem::path& path, SettingsFile& file,
                      SettingsProblem& problem);
// The same from a stream (standard input).
bool LoadSettingsStream(std::FILE* stream, SettingsFile& file, SettingsProblem& problem);

// Whether the file was saved from a camera of the open camera's type; when
// not, a window asks the user, zelcam-ctl refuses unless --any-type.
bool SavedFromSameType(const SettingsFile& file, const CameraControl& control);

enum class SaveProblemCode {
  None,
  NotConnected,  // no camera is open
  ReadFailed,    // error: the driver's last error of the failed full read
  NotSavable,    // mode, rate: the camera's work mode or frame-rate index is in no list
  WriteFailed,   // file: why the file could not be written
  Count
};

struct SaveProblem {
  SaveProblemCode code = SaveProblemCode::None;
  int32_t error = 0;
  int32_t mode = 0;  // as the record holds it: 1 continuous, 2 edge trigger
  int32_t rate = 0;  // frame-rate index
  FileProblem file;
};

// English; "{error}", "{mode}", "{rate}" and "{file}" where those go.
const char* SaveProblemText(SaveProblemCode code);
std::string DescribeSaveProblem(const SaveProblem& problem);

// The open camera's settings as the record last read holds them (the type
// from the open), as a settings file carries them. False (NotConnected,
// NotSavable) when they are not a file's.
bool SettingsOfCamera(CameraControl& control, SettingsFile& file, SaveProblem& problem);

// The open camera's settings read afresh (shown in the window, too) and
// written to path; the file is written after the camera's reads are done.
bool SaveCameraSettings(CameraControl& control, const std::filesystem::path& path,
                        SaveProblem& problem);

}  // namespace zelcam

#endif
