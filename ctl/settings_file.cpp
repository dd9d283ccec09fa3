/*
 * Turns a camera's identity and settings into the JSON text of a settings file and checks such a
 * text on the way back. Reading goes from the outside in: valid JSON, format name, version, the
 * exact set of names, then the values. The settings do not come back as numbers but as
 * SettingChange entries, built by writing each value as "name=value" and giving it to
 * ParseSettingChange.
 */
#include "ctl/settings_file.h"

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "ctl/json_reader.h"
#include "ctl/output_text.h"

namespace zelcam::ctl {
namespace {

// 1 is edge; each other value is written as continuous.
const char* ModeName(int32_t mode) { return mode == 1 ? "edge" : "continuous"; }

// A JSON number that is a whole 32-bit value, written without fraction or
// exponent.
bool WholeJsonNumber(const JsonValue& value, int32_t& number) {
  if (value.kind != JsonValue::Kind::Number) return false;
  // Refuses "1.0" and "1e3", which strtoll would otherwise cut short to 1.
  if (value.text.find_first_of(".eE") != std::string::npos) return false;
  // strtoll sets errno only on overflow and never clears it, so an old ERANGE would refuse a good
  // number. 2147483648 fits in 64 bits and is caught by the INT32_MAX bound instead.
  errno = 0;
  const long long parsed = std::strtoll(value.text.c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  number = static_cast<int32_t>(parsed);
  return true;
}

// The object's names are exactly these.
bool HasExactly(const JsonValue& object, const std::string& where,
                std::initializer_list<const char*> names, std::string& error) {
  if (object.kind != JsonValue::Kind::Object) {
    error = where + " is not an object";
    return false;
  }
  // Two passes: the first finds names that are missing, the second names that are not expected.
  for (const char* name : names) {
    if (object.Member(name) == nullptr) {
      error = where + " has no \"" + name + "\"";
      return false;
    }
  }
  for (const auto& member : object.members) {
    bool known = false;
    for (const char* name : names) known = known || member.first == name;
    if (!known) {
      error = where + " has an unknown name \"" + member.first + "\"";
      return false;
    }
  }
  return true;
}

// The member must exist, since the pointer is followed unchecked; callers run HasExactly on the
// object first.
bool Integer(const JsonValue& object, const char* name, int32_t& number, std::string& error) {
  if (WholeJsonNumber(*object.Member(name), number)) return true;
  error = std::string("\"") + name + "\" is not a whole number within 32 bits";
  return false;
}

}  // namespace

// The rate is stored in frames per second, not as the index the settings hold.
std::string WriteSettingsFile(const SavedCamera& camera, const CameraSettings& settings) {
  return std::string("{\n") + "  \"format\": " + JsonText(kSettingsFormatName) + ",\n" +
         "  \"version\": " + std::to_string(kSettingsFormatVersion) + ",\n" +
         "  \"camera\": {\"type\": " + JsonText(camera.type) +
         ", \"type_code\": " + std::to_string(camera.typeCode) +
         ", \"version_code\": " + std::to_string(camera.versionCode) + "},\n" +
         "  \"settings\": {\"mode\": \"" + ModeName(settings.mode) +
         "\", \"rate_fps\": " + std::to_string(FramesPerSecond(settings.rateIndex)) +
         ", \"exposure_us\": " + std::to_string(settings.exposureUs) +
         ", \"gain\": " + std::to_string(settings.gain) + "}\n" + "}\n";
}

// Fills file as it goes, so on false it may hold the camera part or some of the changes; use it
// only after true.
bool ReadSettingsFile(const std::string& text, SettingsFile& file, std::string& error) {
  JsonValue document;
  if (!ReadJson(text, document, error)) {
    error = "not JSON: " + error;
    return false;
  }
  if (document.kind != JsonValue::Kind::Object) {
    error = "not a settings file: the JSON value is not an object";
    return false;
  }
  const JsonValue* format = document.Member("format");
  if (format == nullptr || format->kind != JsonValue::Kind::String ||
      format->text != kSettingsFormatName) {
    error = std::string("not a settings file: \"format\" is not \"") + kSettingsFormatName + "\"";
    return false;
  }
  const JsonValue* version = document.Member("version");
  int32_t versionNumber = 0;
  if (version == nullptr || !WholeJsonNumber(*version, versionNumber)) {
    error = "\"version\" is missing or not a whole number";
    return false;
  }
  // Checked before the names, so a file of another version is told so instead of being blamed for
  // a name this one lacks.
  if (versionNumber != kSettingsFormatVersion) {
    error = "format version " + std::to_string(versionNumber) + " is unknown; this zelcam-ctl reads version " +
            std::to_string(kSettingsFormatVersion);
    return false;
  }
  if (!HasExactly(document, "the file", {"format", "version", "camera", "settings"}, error))
    return false;

  const JsonValue& camera = *document.Member("camera");
  if (!HasExactly(camera, "\"camera\"", {"type", "type_code", "version_code"}, error)) return false;
  if (camera.Member("type")->kind != JsonValue::Kind::String) {
    error = "\"type\" is not a string";
    return false;
  }
  file.camera.type = camera.Member("type")->text;
  if (!Integer(camera, "type_code", file.camera.typeCode, error) ||
      !Integer(camera, "version_code", file.camera.versionCode, error))
    return false;

  const JsonValue& settings = *document.Member("settings");
  if (!HasExactly(settings, "\"settings\"", {"mode", "rate_fps", "exposure_us", "gain"}, error))
    return false;
  // Each value as `set` would take it, so the bounds are the command line's.
  const JsonValue& mode = *settings.Member("mode");
  if (mode.kind != JsonValue::Kind::String) {
    error = "\"mode\" is not a string: continuous or edge is allowed";
    return false;
  }
  // Pairs the file's names with those of the command line: "rate_fps": 30 becomes "rate=30". The
  // order is also that of the changes, with mode and rate ahead of the exposure whose range they
  // move.
  const struct {
    const char* name;
    const char* setting;
  } kOrder[] = {{"rate_fps", "rate"}, {"exposure_us", "exposure"}, {"gain", "gain"}};
  std::vector<std::string> texts = {"mode=" + mode.text};
  for (const auto& entry : kOrder) {
    int32_t number = 0;
    if (!Integer(settings, entry.name, number, error)) return false;
    // Caught here so that the message carries the file's own name for the value.
    if (number < 0) {
      error = std::string("\"") + entry.name + "\" is negative";
      return false;
    }
    texts.push_back(std::string(entry.setting) + "=" + std::to_string(number));
  }
  file.changes.clear();
  for (const std::string& change : texts) {
    SettingChange parsed{};
    if (!ParseSettingChange(change, parsed, error)) return false;
    file.changes.push_back(parsed);
  }
  return true;
}

}  // namespace zelcam::ctl
