/*
 * Opens one port through the session's control and carries the findings from one process to
 * another as text. ProbePort fills a PortProbe in the probing process, ProbeResultLine turns it
 * into the marker and one line of JSON, and ParseProbeOutput rebuilds it from the collected
 * output. Writer and parser meet only in the key names, so a field added to one must be added to
 * the other.
 */
#include "ctl/port_probe.h"

#include <cstdlib>

#include "control/json_reader.h"
#include "control/json_writer.h"
#include "control/settings_file.h"
#include "ctl/ctl_session.h"

namespace zelcam::ctl {
namespace {

// Starts the result line; no text a driver or trace writes holds it.
constexpr char kResultMarker[] = "\x1ezelcam-ctl port probe\x1e";

namespace keys = settings_keys;
constexpr char kLoaded[] = "library_loaded";
constexpr char kOpened[] = "opened";
constexpr char kError[] = "error";

bool Flag(const JsonValue& result, const char* name) {
  const JsonValue* value = result.Member(name);
  return value != nullptr && value->kind == JsonValue::Kind::Boolean && value->boolean;
}

int32_t Number(const JsonValue& result, const char* name) {
  const JsonValue* value = result.Member(name);
  return value != nullptr && value->kind == JsonValue::Kind::Number
             ? static_cast<int32_t>(std::strtol(value->text.c_str(), nullptr, 10))
             : 0;
}

}  // namespace

PortProbe ProbePort(Session& session, const std::string& port) {
  PortProbe probe;
  probe.port = port;
  // Set before the early return: a control that fails to start is still an answer, with nothing
  // loaded or opened.
  probe.answered = true;
  if (session.control.paramBlock() == nullptr && !session.control.Start()) return probe;
  // The fourth character gives the zero-based index, so "COM3" becomes 2; a shorter name must not
  // get here.
  session.view.port = {port[3] - '1', port};
  session.control.OpenWithoutReading();
  probe.libraryLoaded = session.driver.isLoaded();
  probe.opened = session.control.cameraHandle() != nullptr;
  if (probe.opened) {
    probe.type = session.control.typeName();
    probe.typeCode = session.control.typeCode();
    probe.versionCode = session.control.versionCode();
  } else if (probe.libraryLoaded) {
    probe.error = session.control.LastDriverError();
  }
  session.control.OnCloseCamera();
  return probe;
}

std::string ProbeResultLine(const PortProbe& probe) {
  JsonWriter json;
  json.BeginObject()
      .Key(kLoaded).Boolean(probe.libraryLoaded)
      .Key(kOpened).Boolean(probe.opened)
      .Key(keys::kType).String(probe.type)
      .Key(keys::kTypeCode).Number(probe.typeCode)
      .Key(keys::kVersionCode).Number(probe.versionCode)
      .Key(kError).Number(probe.error)
      .EndObject();
  return kResultMarker + json.Text() + "\n";
}

PortProbe ParseProbeOutput(const std::string& port, const std::string& output) {
  PortProbe probe;
  probe.port = port;
  const std::size_t marker = output.rfind(kResultMarker);
  // Without a marker, npos makes substr take the whole output, so the messages of a probe that
  // died early are kept while answered stays false.
  probe.diagnostics = output.substr(0, marker);
  if (marker == std::string::npos) return probe;
  // sizeof counts the marker's terminating null, hence the 1 taken off.
  std::string line = output.substr(marker + sizeof kResultMarker - 1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  JsonValue result;
  JsonError error;
  if (!ReadJson(line, result, error) || result.kind != JsonValue::Kind::Object) return probe;
  probe.answered = true;
  probe.libraryLoaded = Flag(result, kLoaded);
  probe.opened = Flag(result, kOpened);
  if (const JsonValue* type = result.Member(keys::kType); type != nullptr) probe.type = type->text;
  probe.typeCode = Number(result, keys::kTypeCode);
  probe.versionCode = Number(result, keys::kVersionCode);
  probe.error = Number(result, kError);
  return probe;
}

}  // namespace zelcam::ctl
