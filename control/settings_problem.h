// Why a settings file is refused: a code with the offending name and value,
// and the English wording of each code in one table. A front end in another
// language keeps a table of its own, by code, and fills it the same way.
#ifndef ZELCAM_CONTROL_SETTINGS_PROBLEM_H
#define ZELCAM_CONTROL_SETTINGS_PROBLEM_H

#include <string>

#include "control/json_reader.h"

namespace zelcam {

enum class SettingsProblemCode {
  None,
  CannotRead,         // detail: the system's reason
  TooLarge,           // value: the limit in KiB
  NotJson,            // json: what and where (text that is not UTF-8 included)
  NotAnObject,        // section: what is not an object
  NotThisFormat,      // "format" is missing or not this format's name
  VersionNotANumber,  // "version" is missing or not a whole number
  VersionUnknown,     // value: the version
  NameMissing,        // section, name
  NameUnknown,        // section, name
  NotAString,         // name
  NotAWholeNumber,    // name
  ModeUnknown,        // name, value
  RateNotListed,      // name, value
  ExposureNegative,   // name, value
  GainOutOfBounds,    // name, value
  Count
};

struct SettingsProblem {
  SettingsProblemCode code = SettingsProblemCode::None;
  // Where the name is: empty for the file's own object, else "camera" or
  // "settings".
  std::string section;
  std::string name;   // as in the file
  std::string value;  // as in the file
  JsonError json;
  std::string detail;
};

// The English wording of a code. In it, "{where}" stands for the section
// ("the file", "\"camera\""), "{section}", "{name}", "{value}" and
// "{detail}" for the fields, "{line}" and "{column}" for where the JSON went
// wrong and "{json}" for the JSON reader's own English words, "{rates}" for
// the frame-rate list.
const char* SettingsProblemText(SettingsProblemCode code);

// What stands between a text from the file (or the system) and where it is
// shown: the terminal's escapes, say. Null: the text as it is.
using ShownText = std::string (*)(const std::string& text);

// A wording with the problem's fields filled in, each through shown.
std::string FillInProblem(const std::string& wording, const SettingsProblem& problem,
                          ShownText shown = nullptr);
// In English.
std::string DescribeSettingsProblem(const SettingsProblem& problem, ShownText shown = nullptr);

}  // namespace zelcam

#endif
