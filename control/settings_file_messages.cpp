/*
 * Builds the texts of the settings-file boxes from string resources. A problem code picks its
 * wording by its offset from the first string id of its list, and values are then put into the
 * wording's fields. Words that come from a file or the system are made well-formed UTF-8, and
 * those from a settings file are also cut to a length a box can show. The report on a load repeats
 * the stopping rule of CameraControl::ApplySettings to tell why a setting was not sent.
 */
#include "control/settings_file_messages.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "control/camera_settings.h"
#include "driver/well_formed_utf8.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace zelcam {
namespace {

// Each list of reasons ends before the next one's texts begin.
static_assert(IDS_SETTINGS_PROBLEM + static_cast<int>(SettingsProblemCode::Count) <= IDS_JSON_PROBLEM);
static_assert(IDS_JSON_PROBLEM + static_cast<int>(JsonProblem::Count) <= IDS_SAVE_PROBLEM);
static_assert(IDS_SAVE_PROBLEM + static_cast<int>(SaveProblemCode::Count) <= IDS_FILE_PROBLEM);

const char* Text(int id) { return res::LoadResourceString(id); }

// Works only while the strings from base on stand in the enum's order: a code inserted in the
// middle of an enum needs its text inserted at the same place.
template <typename Code>
const char* Reason(int base, Code code) {
  return Text(base + static_cast<int>(code));
}

// wording with each "{name}" of fields replaced by its value, in one pass:
// a value is never read for fields itself, and a field that is not listed
// stays as it is, for a later filling.
std::string FillFields(std::string_view wording,
                       std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  // With "a {mode} b", open is 2 and close is 7: "a " is copied, the name "mode" is looked up, and
  // the scan goes on at 8, where " b" is left for the tail.
  std::string text;
  std::size_t at = 0;
  while (at < wording.size()) {
    const std::size_t open = wording.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : wording.find('}', open);
    // With no complete field ahead the scan ends, and the rest, a lone "{" included, is copied
    // unchanged after the loop.
    if (close == std::string_view::npos) break;
    text.append(wording.substr(at, open - at));
    const std::string_view name = wording.substr(open + 1, close - open - 1);
    const auto* field = fields.begin();
    while (field != fields.end() && field->first != name) ++field;
    if (field != fields.end())
      text += field->second;
    else
      text.append(wording.substr(open, close - open + 1));
    at = close + 1;
  }
  if (at < wording.size()) text.append(wording.substr(at));
  return text;
}

// The cast gives %X the unsigned value it expects: 8264 becomes 0x2048 and -1 becomes 0xFFFFFFFF.
// That longest form takes 11 bytes with its terminator.
std::string Hex(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

int SettingTitle(Setting setting) {
  switch (setting) {
    case Setting::Mode: return IDS_WORK_MODE_GROUP;
    case Setting::Rate: return IDS_FRAME_RATE_GROUP;
    case Setting::Exposure: return IDS_EXPOSURE_GROUP;
    case Setting::Gain: return IDS_GAIN_GROUP;
  }
  return 0;
}

// A setting's value as the window shows it: the work mode by its choice's
// text, the frame rate in frames per second.
std::string ShownValue(Setting setting, int32_t value) {
  // A work mode outside the two choices falls through to its plain number, and a frame-rate index
  // that is not listed is shown as an index, so neither passes for a value the window offers.
  switch (setting) {
    case Setting::Mode:
      if (value == 0) return Text(IDS_MODE_CONTINUOUS);
      if (value == 1) return Text(IDS_MODE_EDGE_TRIGGER);
      break;
    case Setting::Rate:
      if (const int32_t fps = FramesPerSecond(value); fps != 0) return std::to_string(fps);
      return res::FillIn(Text(IDS_RATE_INDEX), {std::to_string(value)});
    case Setting::Exposure:
    case Setting::Gain:
      break;
  }
  return std::to_string(value);
}

// Must name the same outcomes as stopsOn in CameraControl::ApplySettings, or the report would give
// the wrong reason for the settings that follow.
bool Stops(SettingOutcome outcome) {
  return outcome == SettingOutcome::Refused || outcome == SettingOutcome::Unknown;
}

}  // namespace

std::string ShownInBox(const std::string& text) {
  // Made well-formed first, because the loop below finds where characters start by the form of
  // their bytes alone.
  const std::string wellFormed = WellFormedUtf8(text);
  std::size_t characters = 0;
  for (std::size_t at = 0; at < wellFormed.size(); ++at) {
    // Bytes of the form 10xxxxxx continue a character, so "é", stored as C3 A9, counts once.
    if ((static_cast<unsigned char>(wellFormed[at]) & 0xC0) == 0x80) continue;
    // Reached at the first byte of the first character past the limit, so the cut never splits a
    // character, and a text of exactly the limit comes back whole.
    if (++characters > kShownTextMaxCharacters) return wellFormed.substr(0, at) + "…";
  }
  return wellFormed;
}

std::string ShownFileName(const std::filesystem::path& path) {
  return ShownInBox(path.filename().u8string());
}

std::string SettingsProblemReason(const SettingsProblem& problem) {
  // What the language says around the file's words goes in first; the
  // file's words come last, through FillInProblem, and are never read for
  // fields.
  std::string wording = FillFields(
      Reason(IDS_SETTINGS_PROBLEM, problem.code),
      {{"where", Text(problem.section.empty() ? IDS_WHERE_FILE : IDS_WHERE_SECTION)},
       {"modes", res::FillIn(Text(IDS_MODE_CHOICES), {WorkModeName(0), WorkModeName(1)})},
       {"json", Reason(IDS_JSON_PROBLEM, problem.json.problem)}});
  // A copy, since the name may have to be replaced and the caller's problem is const.
  SettingsProblem filled = problem;
  // The one name text that is no JSON shows is the reader's: a name that
  // appears twice, or an escape's letter.
  if (problem.code == SettingsProblemCode::NotJson) filled.name = problem.json.name;
  return FillInProblem(wording, filled, &ShownInBox);
}

std::string SaveProblemReason(const SaveProblem& problem) {
  // Built for every code, not just WriteFailed: FillFields ignores a value whose field the wording
  // lacks. The outer call does not read this text for fields, so braces in the system's detail
  // stay as they are.
  const std::string file = FillFields(Reason(IDS_FILE_PROBLEM, problem.file.code),
                                      {{"detail", WellFormedUtf8(problem.file.detail)}});
  return FillFields(Reason(IDS_SAVE_PROBLEM, problem.code),
                    {{"error", std::to_string(problem.error)},
                     {"mode", std::to_string(problem.mode)},
                     {"rate", std::to_string(problem.rate)},
                     {"file", file}});
}

std::string FileNotLoadedMessage(const std::filesystem::path& path, const std::string& reason) {
  return res::FillIn(Text(IDS_FILE_NOT_LOADED), {ShownFileName(path), reason});
}

std::string SettingsNotSavedMessage(const std::filesystem::path& path, const SaveProblem& problem) {
  std::string text = res::FillIn(Text(IDS_SETTINGS_NOT_SAVED), {ShownFileName(path), SaveProblemReason(problem)});
  // Only a failed write got as far as the file; the other codes end the save before it is touched.
  if (problem.code == SaveProblemCode::WriteFailed) text += std::string("\n") + Text(IDS_FILE_LEFT_AS_IT_WAS);
  return text;
}

std::string OtherCameraTypeQuestion(const std::filesystem::path& path, const SavedCamera& saved,
                                    const std::string& connectedType, int32_t connectedTypeCode) {
  // The codes stand beside the names because SavedFromSameType compares codes alone, and two
  // cameras with the same name can differ in them.
  return res::FillIn(Text(IDS_OTHER_CAMERA_TYPE),
                     {ShownFileName(path), ShownInBox(saved.type), Hex(saved.typeCode),
                      ShownInBox(connectedType), Hex(connectedTypeCode)});
}

// Stricter than Complete, which accepts a clamped exposure. Rounding to a whole line still counts
// as taken, since few exposures are an exact number of lines.
bool TookEverySettingAsAsked(const SettingsApplyReport& report) {
  if (!report.Complete()) return false;
  for (const SettingReport& setting : report.settings)
    if (setting.outcome == SettingOutcome::Clamped) return false;
  return true;
}

std::string ApplyReportMessage(const std::filesystem::path& path, const SettingsApplyReport& report,
                               bool readBack, int32_t readBackError) {
  // LoadSettingsFromFile shows this report when a setting was not taken as asked or the read-back
  // failed, so from there the IDS_LOAD_DONE header appears only with a failed read-back.
  const int header = !report.Complete()              ? IDS_LOAD_INCOMPLETE
                     : !TookEverySettingAsAsked(report) ? IDS_LOAD_ADJUSTED
                                                        : IDS_LOAD_DONE;
  std::string text = res::FillIn(Text(header), {ShownFileName(path)});
  bool stopped = false;  // by a setting before: the ones after it were not sent
  for (const SettingReport& setting : report.settings) {
    const std::string title = Text(SettingTitle(setting.setting));
    const std::string asked = ShownValue(setting.setting, setting.asked);
    // Goes into no line for Unknown or NotSent, where it does not tell what the camera holds.
    const std::string held = ShownValue(setting.setting, setting.held);
    const std::string error = std::to_string(setting.driverError);
    std::string line;
    switch (setting.outcome) {
      case SettingOutcome::Applied:
      case SettingOutcome::Rounded:
        // Also covers a set the driver reported as failed when the camera, read back, turned out
        // to hold the value.
        line = res::FillIn(Text(IDS_SETTING_APPLIED), {title, held});
        break;
      case SettingOutcome::Clamped:
        line = res::FillIn(Text(IDS_SETTING_CLAMPED), {title, asked, held});
        break;
      case SettingOutcome::Refused:
        line = res::FillIn(Text(IDS_SETTING_REFUSED), {title, asked, error, held});
        break;
      case SettingOutcome::Unknown:
        line = res::FillIn(Text(IDS_SETTING_UNKNOWN), {title, asked, error});
        break;
      case SettingOutcome::NotSent:
        // rangeKnown is false both when reading the range failed and when it was never tried
        // because the work mode or frame rate had stopped the run. Only the first has a rangeError
        // to show, and stopped tells the two apart. A failed range does not stop the run: the gain
        // is still sent after it.
        line = setting.setting == Setting::Exposure && !report.rangeKnown && !stopped
                   ? res::FillIn(Text(IDS_EXPOSURE_NOT_SENT), {title, asked, std::to_string(report.rangeError)})
                   : res::FillIn(Text(IDS_SETTING_NOT_SENT), {title, asked});
        break;
    }
    // Updated after the setting's own line is chosen, so it affects only the settings that follow.
    stopped = stopped || Stops(setting.outcome);
    text += "\n" + line;
  }
  text += "\n";
  // The read-back is separate from the settings' outcomes: every line above may report success and
  // this one still a failure.
  text += readBack ? std::string(Text(IDS_CAMERA_SHOWN))
                   : res::FillIn(Text(IDS_READ_BACK_FAILED), {std::to_string(readBackError)});
  return text;
}

}  // namespace zelcam
