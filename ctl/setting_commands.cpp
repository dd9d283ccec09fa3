// The commands that change settings, set and load, and what they say of
// each setting: applied (the driver said so, or the camera read back holds
// it), refused (the camera read back holds another value), or unknown (the
// driver reported a failure and the camera could not be read back).
#include <cstdio>
#include <string>
#include <vector>

#include "control/settings_file_io.h"
#include "ctl/commands.h"
#include "ctl/ctl_session.h"
#include "ctl/driver_messages.h"
#include "ctl/exit_status.h"
#include "ctl/file_argument.h"
#include "ctl/output_keys.h"
#include "ctl/state_output.h"
#include "ctl/terminal_text.h"

namespace zelcam::ctl {
namespace {

// The texts of the settings by outcome. When a command reports failure, each setting asked for
// stands in one of the three lists, in the order it was handled.
struct Summary {
  std::vector<std::string> applied, notApplied, unknown;
};

// Joins the texts with ", "; an empty list reads "none", so the line on stderr never ends in a
// bare colon.
std::string Listed(const std::vector<std::string>& texts) {
  std::string list;
  for (const std::string& text : texts) list += (list.empty() ? "" : ", ") + text;
  return list.empty() ? "none" : list;
}

// Which settings were applied and which were not, on stderr and in the JSON.
int Summarise(Session& session, const Summary& summary, int status) {
  std::string line = "applied: " + Listed(summary.applied) + "; not applied: " + Listed(summary.notApplied);
  // Mentioned on stderr only when there is something unknown, while the JSON below has all three
  // arrays even when they are empty.
  if (!summary.unknown.empty()) line += "; outcome unknown: " + Listed(summary.unknown);
  std::fprintf(stderr, "zelcam-ctl: %s\n", line.c_str());
  session.JsonFailure([&](JsonWriter& json) {
    const auto array = [&](const char* key, const std::vector<std::string>& texts) {
      json.Key(key).BeginArray();
      for (const std::string& text : texts) json.String(text);
      json.EndArray();
    };
    array(output_keys::kApplied, summary.applied);
    array(output_keys::kNotApplied, summary.notApplied);
    array(output_keys::kUnknown, summary.unknown);
  });
  // The status comes back unchanged, so a caller can report and return in one statement.
  return status;
}

// For remarks that are not failures: it writes to stderr alone and leaves the session and the exit
// status as they are.
void Note(const std::string& message) { std::fprintf(stderr, "zelcam-ctl: %s\n", message.c_str()); }

// A setting's value in the record: the work mode as the record holds it,
// the exposure in lines.
int32_t RecordValue(const CameraParamBlock& record, Setting setting) {
  switch (setting) {
    case Setting::Mode: return record.workMode;
    case Setting::Rate: return record.frameRateIndex;
    case Setting::Exposure: return record.exposureLines;
    case Setting::Gain: return record.gain;
  }
  return 0;
}

// What the camera holds of a setting, as the state shows it.
std::string Shown(const CameraState& state, Setting setting) {
  switch (setting) {
    case Setting::Mode: return std::string("mode ") + ShownWorkMode(state.mode);
    case Setting::Rate:
      return FramesPerSecond(state.rateIndex) != 0
                 ? std::to_string(FramesPerSecond(state.rateIndex)) + " fps"
                 : "frame-rate index " + std::to_string(state.rateIndex);
    case Setting::Exposure: return std::to_string(state.exposureUs) + " us";
    case Setting::Gain: return std::to_string(state.gain);
  }
  return "";
}

// The state's counterpart of RecordValue, in the units a change is asked in: the exposure is in
// microseconds here and in lines there, so the two results must not be compared with each other.
int32_t StateValue(const CameraState& state, Setting setting) {
  switch (setting) {
    case Setting::Mode: return state.mode;
    case Setting::Rate: return state.rateIndex;
    case Setting::Exposure: return state.exposureUs;
    case Setting::Gain: return state.gain;
  }
  return 0;
}

// One setting through the panel's own operation, the console "typing" the
// value into the field it reads.
void Apply(Session& session, const SettingChange& change) {
  ConsoleView& view = session.view;
  CameraControl& control = session.control;
  // Starts from the values on display, so the fields other than the one set below hold what the
  // session shows and not what an earlier change typed.
  view.typed = session.display;
  switch (change.setting) {
    case Setting::Gain:
      view.typed.gain = change.value;
      control.OnApplyGain();
      break;
    case Setting::Exposure:
      view.typed.exposureUs = change.value;
      control.OnApplyExposure();
      break;
    case Setting::Mode:
      // 0 is continuous; each other value selects the edge trigger.
      change.value == 0 ? control.OnModeContinuous() : control.OnModeEdgeTrigger();
      break;
    case Setting::Rate:
      view.frameRate = change.value;
      control.OnSelchangeFrameRate();
      break;
  }
}

// A value the camera keeps other than the one asked for (clamped, rounded
// to whole lines) gets a line; only the last value asked for a setting
// counts, the earlier ones were replaced.
void SayWhatTheCameraKeeps(const std::vector<SettingChange>& changes, const CameraState& state) {
  // With gain asked as 10 and then as 20, the first entry finds a later one and is skipped; only
  // 20 is compared with the state. The comparison is with the state read back after the last
  // change, which is why the earlier value would always look replaced.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < changes.size(); ++j) later = later || changes[j].setting == changes[i].setting;
    if (!later && StateValue(state, changes[i].setting) != changes[i].value)
      Note(changes[i].text + ": the camera keeps " + Shown(state, changes[i].setting));
  }
}

}  // namespace

// Sends the changes one by one in the order given and stops at the first that is refused, not sent
// or of unknown outcome. Only when all were applied is the camera read back and its state printed;
// otherwise the output is the summary of what was and was not applied.
int RunSet(Session& session) {
  const std::vector<SettingChange>& changes = session.args.changes;
  const std::string& port = session.args.port;
  CameraControl& control = session.control;
  // A work mode or frame rate pulls the exposure into its range, from the
  // exposure the camera holds: only those need its settings first.
  bool needsSettings = false;
  for (const SettingChange& change : changes)
    needsSettings = needsSettings || change.setting == Setting::Mode || change.setting == Setting::Rate;
  if (const int opened = session.OpenCamera(needsSettings); opened != kDone) return opened;
  // The port can open while the read of its settings fails. Going on would pull the exposure into
  // range from values that are not the camera's, so the command ends before the first change.
  if (needsSettings && !control.lastResults().fullRead.succeeded()) {
    session.Error(port + ": zelCamGetConfigParam failed (" + DriverErrorText(control.LastDriverError()) +
                  "); a work mode or frame rate is changed from the settings the camera holds, so "
                  "nothing was sent");
    session.JsonFailure();
    return kFailed;
  }

  Summary summary;
  int status = kDone;
  std::size_t next = 0;
  // The loop ends by its condition after a refusal, and by break where the outcome is unknown or
  // nothing was sent. A status of kFailed alone does not end it: a change that was applied but
  // whose follow-up failed lets the next ones go on.
  while (next < changes.size() && summary.notApplied.empty() && summary.unknown.empty()) {
    const SettingChange& change = changes[next++];
    Apply(session, change);
    // A copy, so the driver calls made further down cannot change the results being judged.
    const OperationResults results = control.lastResults();
    if (results.setting.succeeded()) {
      summary.applied.push_back(change.text);
      // The setting itself went through, so it stays listed as applied; only the follow-up on the
      // exposure failed, and that shows in the exit status.
      if (results.rangeRead.failed()) {
        session.Error(port + ": after " + change.text + ", zelCamCalExposeRange failed (" +
                      DriverErrorText(results.rangeRead.error.value_or(0)) +
                      "); the exposure was not checked against the new range");
        status = kFailed;
      }
      if (results.clampedExposure.failed()) {
        session.Error(port + ": after " + change.text +
                      ", the exposure the new range needs was not sent (" +
                      DriverErrorText(results.clampedExposure.error.value_or(0)) + ")");
        status = kFailed;
      }
      continue;
    }
    if (!results.setting.made()) {
      // The exposure's range could not be read: nothing was sent.
      session.Error(port + ": " + change.text + " was not sent: zelCamCalExposeRange failed (" +
                    DriverErrorText(results.rangeRead.error.value_or(0)) + ")");
      summary.notApplied.push_back(change.text);
      status = kFailed;
      break;
    }
    // The driver said it failed; the camera says what it holds.
    const int32_t code = results.setting.error.value_or(control.LastDriverError());
    // Taken before ReadBack, which refreshes the same record: afterwards the value that was sent
    // could no longer be told from the one the camera holds.
    const int32_t sent = RecordValue(*control.paramBlock(), change.setting);
    // With a reported failure and no read-back there is no evidence either way, hence a status of
    // its own instead of kFailed.
    if (!control.ReadBack()) {
      const int32_t readError = control.LastDriverError();
      session.Error(port + ": the outcome of " + change.text + " is unknown: the driver reported it failed (" +
                    DriverErrorText(code) + "), and the camera could not be read back" +
                    (readError != code ? " (" + DriverErrorShortText(readError) + ")" : ""));
      summary.unknown.push_back(change.text);
      status = kOutcomeUnknown;
      break;
    }
    // The camera's own record outweighs the driver's report. If a gain of 12 was sent and 12 is
    // read back, the change counts as applied, the status stays as it was and the next change is
    // sent.
    if (RecordValue(*control.paramBlock(), change.setting) == sent) {
      Note(port + ": " + change.text + ": the driver reported it failed (" + DriverErrorText(code) +
           "), yet the camera, read back, holds it");
      summary.applied.push_back(change.text);
      continue;
    }
    session.Error(port + ": the camera refused " + change.text + " (" + DriverErrorText(code) + ")");
    summary.notApplied.push_back(change.text);
    status = kFailed;
  }
  if (!summary.notApplied.empty() || !summary.unknown.empty()) {
    // next already points past the change that failed, so the rest were never tried. With three
    // changes and the second refused, next is 2 and the third joins the second under not applied.
    for (; next < changes.size(); ++next) summary.notApplied.push_back(changes[next].text);
    return Summarise(session, summary, status);
  }
  // What the camera holds now, read on the same handle.
  if (!control.ReadBack()) {
    session.Error(port + ": the read-back failed: zelCamGetConfigParam failed (" +
                  DriverErrorText(control.LastDriverError()) + "); what the camera holds is not shown");
    // The changes were applied, but the state cannot be shown, so the summary is what tells the
    // caller which ones went through.
    return Summarise(session, summary, kFailed);
  }
  CameraState state = StateOfCamera(control, port, session.identity, true);
  // Must come before the loop over failedReads, so that a range that cannot be read is reported
  // with the other reads.
  AddExposureRange(control, state);
  SayWhatTheCameraKeeps(changes, state);
  for (const FailedRead& read : state.failedReads)
    session.Error(port + ": " + read.entry + " failed (" + DriverErrorText(read.error) +
                  "); what it reads is not shown");
  if (!state.failedReads.empty()) status = kFailed;
  if (status != kDone) Summarise(session, summary, status);
  // Assigned after the summary, so the output is the camera's state even when the status is
  // kFailed; the failures are on stderr.
  session.out = session.args.json ? StateJson(state) : StateText(state);
  return status;
}

// Checks the file, opens the camera, compares the type and only then sends anything. Each failure
// before ApplySettings therefore leaves the camera's settings untouched, and a bad file or a
// camera of another type returns kUsage, not kFailed.
int RunLoad(Session& session) {
  const std::string& port = session.args.port;
  const std::string shownFile = TerminalText(session.args.file);
  // The whole file is checked before the camera is opened.
  SettingsFile file;
  SettingsProblem problem;
  const bool read = session.args.file == "-"
                        ? LoadSettingsStream(stdin, file, problem)
                        : LoadSettingsFile(FilePathFromArgument(session.args.file), file, problem);
  if (!read) {
    // The problem may quote text from the file, so TerminalText is handed over to escape it.
    session.Error(shownFile + ": " + DescribeSettingsProblem(problem, &TerminalText) +
                  "; nothing was sent");
    session.JsonFailure();
    return kUsage;
  }
  if (const int opened = session.OpenCamera(false); opened != kDone) return opened;
  CameraControl& control = session.control;
  // The type code is known only once the camera is open, so this check cannot join those on the
  // file.
  if (!session.args.anyType && !SavedFromSameType(file, control)) {
    session.Error(shownFile + " was saved from a camera of type code " + Hex(file.camera.typeCode) +
                  " (" + TerminalText(file.camera.type) + "); the camera on " + port +
                  " has type code " + Hex(control.typeCode()) + " (" +
                  TerminalText(control.typeName()) + "); nothing was sent (--any-type loads it anyway)");
    session.JsonFailure();
    return kUsage;
  }

  const SettingsApplyReport report = control.ApplySettings(file.settings);
  Summary summary;
  // Taken after ApplySettings, so what Shown prints below is what the camera holds now, not what
  // it held before.
  CameraState state = StateOfCamera(control, port, session.identity, true);
  for (const SettingReport& setting : report.settings) {
    const std::string text = SettingChangeText(setting.setting, setting.asked);
    // Empty when the driver reported no failure, so it can be appended to each message without a
    // further test.
    const std::string driverSaid =
        setting.failureReported ? " (" + DriverErrorText(setting.driverError) + ")" : "";
    switch (setting.outcome) {
      // Rounded and clamped values count as applied: the camera took the setting, and a note names
      // the value it keeps.
      case SettingOutcome::Applied:
      case SettingOutcome::Rounded:
      case SettingOutcome::Clamped:
        summary.applied.push_back(text);
        if (setting.failureReported)
          Note(port + ": " + text + ": the driver reported it failed" + driverSaid +
               ", yet the camera, read back, holds it");
        if (setting.outcome != SettingOutcome::Applied)
          Note(text + ": the camera keeps " + Shown(state, setting.setting));
        break;
      case SettingOutcome::Refused:
        session.Error(port + ": the camera refused " + text + driverSaid + "; it holds " +
                      Shown(state, setting.setting));
        summary.notApplied.push_back(text);
        break;
      case SettingOutcome::Unknown:
        session.Error(port + ": the outcome of " + text + " is unknown: the driver reported it failed" +
                      driverSaid + ", and the camera could not be read back");
        summary.unknown.push_back(text);
        break;
      case SettingOutcome::NotSent:
        // The range is to blame only if nothing went wrong earlier. After a refused rate,
        // notApplied already holds an entry, so an exposure that was not sent is listed without a
        // message about the range.
        if (setting.setting == Setting::Exposure && summary.notApplied.empty() && summary.unknown.empty())
          session.Error(port + ": " + text + " was not sent: zelCamCalExposeRange failed (" +
                        DriverErrorText(report.rangeError) + ")");
        summary.notApplied.push_back(text);
        break;
    }
  }
  // An unknown outcome takes precedence over a refusal in the exit status.
  if (!report.Complete())
    return Summarise(session, summary, report.AnyUnknown() ? kOutcomeUnknown : kFailed);
  // The range comes from the report, in lines, so it is converted here instead of being read from
  // the driver again.
  state.rangeKnown = true;
  state.minUs = control.LinesToMicroseconds(report.minLines);
  state.maxUs = control.LinesToMicroseconds(report.maxLines);
  session.out = session.args.json ? StateJson(state) : StateText(state);
  return kDone;
}

}  // namespace zelcam::ctl
