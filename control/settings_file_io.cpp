/*
 * Moves settings between a stream or file and the camera control, and words the reasons a save can
 * fail. A load reads a bounded amount of text and leaves the checking to ReadSettingsText. A save
 * reads the camera afresh, turns the record into a SettingsFile, and only then replaces the file
 * on disk.
 */
#include "control/settings_file_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace zelcam {
namespace {

// At most one byte more than a settings file may hold: enough to tell that
// the stream holds more, never the rest of /dev/zero.
bool ReadBounded(std::FILE* stream, std::string& text, SettingsProblem& problem) {
  char buffer[4096];
  while (text.size() <= kSettingsFileMaxBytes) {
    // Sixteen full buffers make 65536 bytes; the next round then asks for min(4096, 1) = 1 byte.
    // If that byte comes, the text is one over the limit and ReadSettingsText refuses it as
    // TooLarge.
    const std::size_t wanted = std::min(sizeof buffer, kSettingsFileMaxBytes + 1 - text.size());
    const std::size_t got = std::fread(buffer, 1, wanted, stream);
    text.append(buffer, got);
    if (got < wanted) break;
  }
  // A short count from fread means either the end or an error, and only ferror tells them apart.
  if (std::ferror(stream)) {
    problem.code = SettingsProblemCode::CannotRead;
    problem.detail = std::strerror(errno);
    return false;
  }
  return true;
}

// Indexed by SaveProblemCode, so the order must follow the enum. A code added without a text still
// compiles and leaves a null pointer in the last place.
constexpr std::array<const char*, static_cast<std::size_t>(SaveProblemCode::Count)> kSaveTexts = {
    "",
    "no camera is open",
    "the camera's settings could not be read (driver error {error})",
    "the camera's work mode ({mode}) or frame-rate index ({rate}) is not one a settings file holds",
    "cannot write the settings file: {file}",
};

}  // namespace

// The stream stays the caller's and is not closed here.
bool LoadSettingsStream(std::FILE* stream, SettingsFile& file, SettingsProblem& problem) {
  problem = {};
  std::string text;
  return ReadBounded(stream, text, problem) && ReadSettingsText(text, file, problem);
}

bool LoadSettingsFile(const std::filesystem::path& path, SettingsFile& file,
                      SettingsProblem& problem) {
  problem = {};
#if defined(_WIN32)
  std::FILE* stream = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* stream = std::fopen(path.c_str(), "rb");
#endif
  if (stream == nullptr) {
    problem.code = SettingsProblemCode::CannotRead;
    problem.detail = std::strerror(errno);
    return false;
  }
  std::string text;
  // Kept in a variable so that the stream is closed whether or not the read succeeded.
  const bool read = ReadBounded(stream, text, problem);
  std::fclose(stream);
  return read && ReadSettingsText(text, file, problem);
}

bool SavedFromSameType(const SettingsFile& file, const CameraControl& control) {
  return file.camera.typeCode == control.typeCode();
}

const char* SaveProblemText(SaveProblemCode code) {
  const auto index = static_cast<std::size_t>(code);
  return index < kSaveTexts.size() ? kSaveTexts[index] : "";
}

std::string DescribeSaveProblem(const SaveProblem& problem) {
  std::string text = SaveProblemText(problem.code);
  const auto fill = [&](const char* field, const std::string& value) {
    const std::size_t at = text.find(field);
    if (at != std::string::npos) text.replace(at, std::strlen(field), value);
  };
  // The file's text goes in last: nothing searches it afterwards, so a "{mode}" inside it would
  // stay as written.
  fill("{error}", std::to_string(problem.error));
  fill("{mode}", std::to_string(problem.mode));
  fill("{rate}", std::to_string(problem.rate));
  fill("{file}", DescribeFileProblem(problem.file));
  return text;
}

bool SettingsOfCamera(CameraControl& control, SettingsFile& file, SaveProblem& problem) {
  problem = {};
  const CameraParamBlock* record = control.paramBlock();
  if (record == nullptr || control.cameraHandle() == nullptr) {
    problem.code = SaveProblemCode::NotConnected;
    return false;
  }
  // The lists are looked up by display mode, while the problem below reports the work mode as the
  // record holds it.
  const int32_t mode = DisplayModeFromRecord(record->workMode);
  if (WorkModeName(mode) == nullptr || FramesPerSecond(record->frameRateIndex) == 0) {
    problem.code = SaveProblemCode::NotSavable;
    problem.mode = record->workMode;
    problem.rate = record->frameRateIndex;
    return false;
  }
  file.camera = {control.typeName(), control.typeCode(), control.versionCode()};
  // The record counts exposure in lines; a settings file holds microseconds.
  file.settings = {mode, record->frameRateIndex, control.LinesToMicroseconds(record->exposureLines),
                   record->gain};
  return true;
}

bool SaveCameraSettings(CameraControl& control, const std::filesystem::path& path,
                        SaveProblem& problem) {
  problem = {};
  if (control.cameraHandle() == nullptr) {
    problem.code = SaveProblemCode::NotConnected;
    return false;
  }
  // SettingsOfCamera uses the record last read, so the record must be refreshed first or the file
  // could carry old values.
  if (!control.ReadBack()) {
    problem.code = SaveProblemCode::ReadFailed;
    problem.error = control.LastDriverError();
    return false;
  }
  SettingsFile file;
  if (!SettingsOfCamera(control, file, problem)) return false;
  if (!ReplaceFileContents(path, WriteSettingsText(file), problem.file)) {
    problem.code = SaveProblemCode::WriteFailed;
    return false;
  }
  return true;
}

}  // namespace zelcam
