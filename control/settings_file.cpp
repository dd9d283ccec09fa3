/*
 * Turns settings into JSON text and JSON text back into settings, without touching a file or a
 * camera. Reading works from the outside in: size, JSON syntax, format name, version, the names in
 * each object, then the values. The first check that fails fills the caller's problem and ends the
 * read, and the result is handed over only when every check has passed. Work mode and frame rate
 * are indexes in memory but a name and frames per second in the text, so both directions convert
 * them here.
 */
#include "control/settings_file.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "control/control_messages.h"
#include "control/json_reader.h"
#include "control/json_writer.h"

namespace zelcam {
namespace {

namespace keys = settings_keys;

// Returns false so that a check can record its reason and leave in one statement. It leaves
// problem.json alone: what ReadJson found stays there beside the NotJson code.
bool Refuse(SettingsProblem& problem, SettingsProblemCode code, std::string section = {},
            std::string name = {}, std::string value = {}) {
  problem.code = code;
  problem.section = std::move(section);
  problem.name = std::move(name);
  problem.value = std::move(value);
  return false;
}

// A JSON number that is a whole 32-bit value, written without fraction or
// exponent.
bool WholeJsonNumber(const JsonValue& value, int32_t& number) {
  if (value.kind != JsonValue::Kind::Number) return false;
  // strtoll would stop at the point or the exponent and return the digits before it: "30.5" would
  // pass as 30 and "2e3" as 2.
  if (value.text.find_first_of(".eE") != std::string::npos) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
  // earlier call would refuse a good number.
  errno = 0;
  const long long parsed = std::strtoll(value.text.c_str(), nullptr, 10);
  // 2147483648 fits a long long and is stopped by the comparison with INT32_MAX; a number too long
  // even for that sets ERANGE.
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  number = static_cast<int32_t>(parsed);
  return true;
}

// The object's names are exactly these.
bool HasExactly(const JsonValue& object, const char* section,
                std::initializer_list<const char*> names, SettingsProblem& problem) {
  if (object.kind != JsonValue::Kind::Object)
    return Refuse(problem, SettingsProblemCode::NotAnObject, section);
  // Missing names are looked for before unknown ones, so an object with "gian" in place of "gain"
  // is reported as lacking gain.
  for (const char* name : names)
    if (object.Member(name) == nullptr)
      return Refuse(problem, SettingsProblemCode::NameMissing, section, name);
  for (const auto& member : object.members) {
    bool known = false;
    for (const char* name : names) known = known || member.first == name;
    if (!known) return Refuse(problem, SettingsProblemCode::NameUnknown, section, member.first);
  }
  return true;
}

// Dereferences the member without a test, so it may be called only after HasExactly has accepted
// the object with this name. On failure number keeps its value.
bool Integer(const JsonValue& object, const char* section, const char* name, int32_t& number,
             SettingsProblem& problem) {
  if (WholeJsonNumber(*object.Member(name), number)) return true;
  return Refuse(problem, SettingsProblemCode::NotAWholeNumber, section, name);
}

}  // namespace

std::string WriteSettingsText(const SettingsFile& file) {
  // WorkModeName gives null for a mode that is not listed, and the test below keeps that null from
  // reaching String. SettingsOfCamera turns such a mode away before a save gets here.
  const char* mode = WorkModeName(file.settings.mode);
  JsonWriter json(JsonWriter::Layout::MembersOnLines);
  json.BeginObject()
      .Key(keys::kFormat).String(kSettingsFormatName)
      .Key(keys::kVersion).Number(kSettingsFormatVersion)
      .Key(keys::kCamera).BeginObject()
      .Key(keys::kType).String(file.camera.type)
      .Key(keys::kTypeCode).Number(file.camera.typeCode)
      .Key(keys::kVersionCode).Number(file.camera.versionCode)
      .EndObject()
      .Key(keys::kSettings).BeginObject()
      .Key(keys::kMode).String(mode != nullptr ? mode : "")
      .Key(keys::kRateFps).Number(FramesPerSecond(file.settings.rateIndex))
      .Key(keys::kExposureUs).Number(file.settings.exposureUs)
      .Key(keys::kGain).Number(file.settings.gain)
      .EndObject()
      .EndObject();
  return json.Text();
}

bool ReadSettingsText(const std::string& text, SettingsFile& file, SettingsProblem& problem) {
  problem = {};
  // Comes before the parse, so an oversized text costs none. The value given to the message is the
  // limit in KiB: 65536 / 1024 = 64.
  if (text.size() > kSettingsFileMaxBytes)
    return Refuse(problem, SettingsProblemCode::TooLarge, {}, {},
                  std::to_string(kSettingsFileMaxBytes / 1024));
  JsonValue document;
  if (!ReadJson(text, document, problem.json)) return Refuse(problem, SettingsProblemCode::NotJson);
  if (document.kind != JsonValue::Kind::Object)
    return Refuse(problem, SettingsProblemCode::NotAnObject);
  // Format and version are checked before the full set of names. JSON of another kind is then
  // reported as NotThisFormat and a later version as VersionUnknown, not as a file with some
  // missing or unknown name.
  const JsonValue* format = document.Member(keys::kFormat);
  if (format == nullptr || format->kind != JsonValue::Kind::String ||
      format->text != kSettingsFormatName)
    return Refuse(problem, SettingsProblemCode::NotThisFormat);
  const JsonValue* version = document.Member(keys::kVersion);
  int32_t versionNumber = 0;
  if (version == nullptr || !WholeJsonNumber(*version, versionNumber))
    return Refuse(problem, SettingsProblemCode::VersionNotANumber);
  if (versionNumber != kSettingsFormatVersion)
    return Refuse(problem, SettingsProblemCode::VersionUnknown, {}, keys::kVersion,
                  std::to_string(versionNumber));
  // Once this passes, the members named here exist, which the dereferences of camera and settings
  // below rely on. The two inner objects get the same check before their own members are used.
  if (!HasExactly(document, "", {keys::kFormat, keys::kVersion, keys::kCamera, keys::kSettings},
                  problem))
    return false;

  // Filled step by step and moved to file at the very end, so a refusal halfway leaves the
  // caller's file as it was.
  SettingsFile read;
  const JsonValue& camera = *document.Member(keys::kCamera);
  if (!HasExactly(camera, keys::kCamera, {keys::kType, keys::kTypeCode, keys::kVersionCode},
                  problem))
    return false;
  if (camera.Member(keys::kType)->kind != JsonValue::Kind::String)
    return Refuse(problem, SettingsProblemCode::NotAString, keys::kCamera, keys::kType);
  read.camera.type = camera.Member(keys::kType)->text;
  if (!Integer(camera, keys::kCamera, keys::kTypeCode, read.camera.typeCode, problem) ||
      !Integer(camera, keys::kCamera, keys::kVersionCode, read.camera.versionCode, problem))
    return false;

  const JsonValue& settings = *document.Member(keys::kSettings);
  if (!HasExactly(settings, keys::kSettings,
                  {keys::kMode, keys::kRateFps, keys::kExposureUs, keys::kGain}, problem))
    return false;
  // Each value within the bounds the actions keep.
  const JsonValue& mode = *settings.Member(keys::kMode);
  if (mode.kind != JsonValue::Kind::String)
    return Refuse(problem, SettingsProblemCode::NotAString, keys::kSettings, keys::kMode);
  read.settings.mode = WorkModeFromName(mode.text);
  if (read.settings.mode < 0)
    return Refuse(problem, SettingsProblemCode::ModeUnknown, keys::kSettings, keys::kMode, mode.text);
  int32_t fps = 0;
  if (!Integer(settings, keys::kSettings, keys::kRateFps, fps, problem)) return false;
  // The file's 30 is a rate, not an index. A rate that is not listed gives a negative index, and
  // the message then names the rate the file asked for.
  read.settings.rateIndex = FrameRateIndex(fps);
  if (read.settings.rateIndex < 0)
    return Refuse(problem, SettingsProblemCode::RateNotListed, keys::kSettings, keys::kRateFps,
                  std::to_string(fps));
  if (!Integer(settings, keys::kSettings, keys::kExposureUs, read.settings.exposureUs, problem)) return false;
  // Only the lower bound can be checked here. The range depends on the camera, its work mode and
  // its frame rate, so ApplySettings reads it from the driver and clamps to it.
  if (read.settings.exposureUs < 0)
    return Refuse(problem, SettingsProblemCode::ExposureNegative, keys::kSettings,
                  keys::kExposureUs, std::to_string(read.settings.exposureUs));
  if (!Integer(settings, keys::kSettings, keys::kGain, read.settings.gain, problem)) return false;
  if (read.settings.gain < kGainMin || read.settings.gain > kGainMax)
    return Refuse(problem, SettingsProblemCode::GainOutOfBounds, keys::kSettings, keys::kGain,
                  std::to_string(read.settings.gain));
  file = std::move(read);
  return true;
}

}  // namespace zelcam
