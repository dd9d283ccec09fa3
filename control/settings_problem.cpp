/*
 * Turns the problem found in a settings file into English text. The problem's code picks a wording
 * from a table, and each field in braces is then replaced by a text from the problem or by a limit
 * or list from the control's own constants. DescribeSettingsProblem joins the two steps, while
 * FillInProblem takes any wording, so a table in another language is filled with the same fields.
 */
#include "control/settings_problem.h"

#include <array>
#include <cstddef>

#include "control/camera_settings.h"
#include "control/control_messages.h"
#include "control/settings_file.h"

namespace zelcam {
namespace {

// Indexed by the code's value, so the wordings stand in the enum's order. The size comes from
// Count: a code added without a wording leaves a null pointer in the last place.
constexpr std::array<const char*, static_cast<std::size_t>(SettingsProblemCode::Count)> kTexts = {
    "",
    "cannot read the settings file: {detail}",
    "larger than {value} KiB, which no settings file is",
    "not JSON: line {line}, column {column}: {json}",
    "not a settings file: {where} is not a JSON object",
    "not a settings file: \"format\" is not \"{format}\"",
    "\"version\" is missing or not a whole number",
    "format version {value} is unknown; this program reads version {version}",
    "{where} has no \"{name}\"",
    "{where} has an unknown name \"{name}\"",
    "\"{name}\" is not a string",
    "\"{name}\" is not a whole number within 32 bits",
    "{name} \"{value}\": {modes} is allowed",
    "{name} {value}: one of {rates} frames per second is allowed",
    "{name} {value}: 0 or more microseconds is allowed",
    "{name} {value}: a whole number from {gain_min} to {gain_max} is allowed",
};

std::string Shown(ShownText shown, const std::string& text) { return shown ? shown(text) : text; }

std::string Where(const SettingsProblem& problem, ShownText shown) {
  return problem.section.empty() ? "the file" : "\"" + Shown(shown, problem.section) + "\"";
}

// A wording with each "{field}" replaced by what fill gives for it.
template <typename Fill>
std::string Substitute(const std::string& wording, Fill fill) {
  // One pass from left to right. What fill returns is not searched again, so a name in the file
  // that reads "{line}" is shown as it is.
  std::string text;
  for (std::size_t at = 0; at < wording.size();) {
    const std::size_t open = wording.find('{', at);
    // A "{" that is never closed makes the rest plain text; with no "{" at all, close is npos too,
    // so one test covers both.
    const std::size_t close = open == std::string::npos ? open : wording.find('}', open);
    if (close == std::string::npos) {
      text.append(wording, at, std::string::npos);
      break;
    }
    text.append(wording, at, open - at);
    text += fill(wording.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return text;
}

}  // namespace

const char* SettingsProblemText(SettingsProblemCode code) {
  // Count, or a number outside the enum, gives an empty text instead of a read past the table.
  const auto index = static_cast<std::size_t>(code);
  return index < kTexts.size() ? kTexts[index] : "";
}

std::string FillInProblem(const std::string& wording, const SettingsProblem& problem,
                          ShownText shown) {
  return Substitute(wording, [&](const std::string& field) -> std::string {
    if (field == "where") return Where(problem, shown);
    if (field == "section") return Shown(shown, problem.section);
    if (field == "name") return Shown(shown, problem.name);
    if (field == "value") return Shown(shown, problem.value);
    if (field == "detail") return Shown(shown, problem.detail);
    if (field == "line") return std::to_string(problem.json.line);
    if (field == "column") return std::to_string(problem.json.column);
    if (field == "rates") return FrameRateList();
    if (field == "modes") return std::string(WorkModeName(0)) + " or " + WorkModeName(1);
    if (field == "format") return kSettingsFormatName;
    if (field == "version") return std::to_string(kSettingsFormatVersion);
    if (field == "gain_min") return std::to_string(kGainMin);
    if (field == "gain_max") return std::to_string(kGainMax);
    // The JSON reader's wording has a field of its own, so it gets a pass of its own; there "name"
    // is the JSON error's name, not the problem's.
    if (field == "json")
      return Substitute(JsonProblemText(problem.json.problem), [&](const std::string& inner) {
        return inner == "name" ? Shown(shown, problem.json.name) : "{" + inner + "}";
      });
    // An unknown field goes back in its braces, so a misspelt one in a wording is seen in the
    // message.
    return "{" + field + "}";
  });
}

std::string DescribeSettingsProblem(const SettingsProblem& problem, ShownText shown) {
  return FillInProblem(SettingsProblemText(problem.code), problem, shown);
}

}  // namespace zelcam
