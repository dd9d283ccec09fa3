/*
 * Renders one CameraState as aligned lines or as a single JSON object. The state's known flags
 * decide what appears: StateText writes "unknown" or drops the lines, while StateJson keeps the
 * key and writes null. Both take the mode's name from ShownWorkMode and the rate from
 * FramesPerSecond, where 0 counts as no rate.
 */
#include "ctl/state_output.h"

#include <cstdio>

#include "control/json_writer.h"
#include "control/settings_file.h"
#include "ctl/output_keys.h"
#include "ctl/terminal_text.h"

namespace zelcam::ctl {
namespace {

namespace keys = settings_keys;
namespace out = output_keys;

void NumberOrNull(JsonWriter& json, bool known, int32_t value) {
  known ? json.Number(value) : json.Null();
}

}  // namespace

// A negative code prints as its 32-bit pattern: -1 gives 0xFFFFFFFF, ten characters, which fit the
// buffer.
std::string Hex(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

// The result is never null, as StateText appends it to a std::string, which must not be given a
// null pointer.
const char* ShownWorkMode(int32_t displayMode) {
  const char* name = WorkModeName(displayMode);
  return name != nullptr ? name : "unknown";
}

std::string StateText(const CameraState& state) {
  const int32_t fps = FramesPerSecond(state.rateIndex);
  std::string text = "camera     " +
                     (state.typeKnown ? TerminalText(state.type) : std::string("(type unknown)")) +
                     " on " + state.port + " (type code " +
                     (state.typeKnown ? Hex(state.typeCode) : "unknown") + ", version code " +
                     (state.versionKnown ? Hex(state.versionCode) : "unknown") + ")\n";
  // One flag covers all four lines. A rate index without a frame rate still shows, as "unknown"
  // with its index.
  if (state.settingsKnown) {
    text += std::string("mode       ") + ShownWorkMode(state.mode) + "\n" +
            "exposure   " + std::to_string(state.exposureUs) + " us (" +
            std::to_string(state.exposureLines) + " lines)\n" + "rate       " +
            (fps != 0 ? std::to_string(fps) + " fps" : std::string("unknown")) + " (index " +
            std::to_string(state.rateIndex) + ")\n" + "gain       " + std::to_string(state.gain) +
            "\n";
  }
  if (state.rangeKnown)
    text += "range      " + std::to_string(state.minUs) + " to " + std::to_string(state.maxUs) +
            " us for this mode and rate\n";
  return text;
}

std::string StateJson(const CameraState& state) {
  const bool settings = state.settingsKnown;
  const int32_t fps = FramesPerSecond(state.rateIndex);
  JsonWriter json;
  json.BeginObject().Key(out::kPort).String(state.port).Key(keys::kType);
  state.typeKnown ? json.String(state.type) : json.Null();
  json.Key(keys::kTypeCode);
  NumberOrNull(json, state.typeKnown, state.typeCode);
  json.Key(keys::kVersionCode);
  NumberOrNull(json, state.versionKnown, state.versionCode);
  json.Key(keys::kMode);
  // The string "unknown" means a known mode value without a name; null means the settings
  // themselves are not known.
  settings ? json.String(ShownWorkMode(state.mode)) : json.Null();
  json.Key(keys::kExposureUs);
  NumberOrNull(json, settings, state.exposureUs);
  json.Key(out::kExposureLines);
  NumberOrNull(json, settings, state.exposureLines);
  json.Key(keys::kRateFps);
  // The rate can be null while the index below still carries its number.
  NumberOrNull(json, settings && fps != 0, fps);
  json.Key(out::kRateIndex);
  NumberOrNull(json, settings, state.rateIndex);
  json.Key(keys::kGain);
  NumberOrNull(json, settings, state.gain);
  json.Key(out::kExposureRangeUs);
  if (state.rangeKnown) {
    json.BeginArray().Number(state.minUs).Number(state.maxUs).EndArray();
  } else {
    json.Null();
  }
  // Present only after a failed read, unlike the keys above, which are written in every case.
  if (!state.failedReads.empty()) {
    json.Key(out::kFailedReads).BeginArray();
    for (const FailedRead& read : state.failedReads) json.String(read.entry);
    json.EndArray();
  }
  json.EndObject();
  return json.Text() + "\n";
}

}  // namespace zelcam::ctl
