// What the windows say of a settings file, in the current language: why a
// file was refused or not written, the question for a file of another
// camera type, and what the camera took of a file. The English says what
// zelcam-ctl says; both wordings live in the string table in res/.
#ifndef ZELCAM_CONTROL_SETTINGS_FILE_MESSAGES_H
#define ZELCAM_CONTROL_SETTINGS_FILE_MESSAGES_H

#include <cstdint>
#include <filesystem>
#include <string>

#include "control/file_replace.h"
#include "control/settings_apply.h"
#include "control/settings_file.h"
#include "control/settings_file_io.h"
#include "control/settings_problem.h"

namespace zelcam {

// A text from the file (or its name) as a box shows it: well-formed UTF-8,
// and cut short with "…" past kShownTextMaxCharacters, so that a file full
// of one long name still gives a box that fits the screen.
inline constexpr std::size_t kShownTextMaxCharacters = 80;
std::string ShownInBox(const std::string& text);

// The file's name (without its folder) for a box.
std::string ShownFileName(const std::filesystem::path& path);

// Why the file is refused, in the current language.
std::string SettingsProblemReason(const SettingsProblem& problem);
// Why the settings were not saved, in the current language.
std::string SaveProblemReason(const SaveProblem& problem);

// The boxes: a file that changed nothing, settings that were not saved,
// the question before a file of another type is sent, and what the camera
// took of a file that was sent (readBackError: the driver's error of a
// read-back that failed, when readBack is false).
std::string FileNotLoadedMessage(const std::filesystem::path& path, const std::string& reason);
std::string SettingsNotSavedMessage(const std::filesystem::path& path, const SaveProblem& problem);
std::string OtherCameraTypeQuestion(const std::filesystem::path& path, const SavedCamera& saved,
                                    const std::string& connectedType, int32_t connectedTypeCode);
std::string ApplyReportMessage(const std::filesystem::path& path, const SettingsApplyReport& report,
                               bool readBack, int32_t readBackError);

// Whether the camera took every setting of a file as it was asked (rounded
// to whole lines counts as taken): then the window says nothing.
bool TookEverySettingAsAsked(const SettingsApplyReport& report);

}  // namespace zelcam

#endif
