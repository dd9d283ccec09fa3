// The commands that read the camera or act on it once: show, get, store
// and factory.
#include "control/settings_file.h"
#include "ctl/commands.h"
#include "ctl/ctl_session.h"
#include "ctl/driver_messages.h"
#include "ctl/exit_status.h"
#include "ctl/output_keys.h"
#include "ctl/state_output.h"
#include "ctl/terminal_text.h"

namespace zelcam::ctl {
namespace {

namespace keys = settings_keys;

// True when every read worked; otherwise each failed call on stderr.
bool ReportFailedReads(Session& session, const CameraState& state) {
  for (const FailedRead& read : state.failedReads)
    session.Error(session.args.port + ": " + read.entry + " failed (" + DriverErrorText(read.error) +
                  "); what it reads is not shown");
  return state.failedReads.empty();
}

// A failed read does not hold back the output: the state is still written, and the exit status
// with the lines on stderr tells that it is incomplete.
int PrintState(Session& session, const CameraState& state) {
  const bool complete = ReportFailedReads(session, state);
  session.out = session.args.json ? StateJson(state) : StateText(state);
  return complete ? kDone : kFailed;
}

// The state as the open left it: its settings when the full read worked.
CameraState StateAfterOpen(Session& session) {
  // Taken from the control's last results, so this has to run before another operation on the
  // control.
  const bool read = session.control.lastResults().fullRead.succeeded();
  CameraState state = StateOfCamera(session.control, session.args.port, session.identity, read);
  if (!read) AddFailedRead(session.control, state, DriverEntry::GetConfigParam);
  return state;
}

}  // namespace

int RunShow(Session& session) {
  // The command table has the camera opened and its settings read before this runs, so there is no
  // OpenCamera here as there is in RunGet.
  CameraState state = StateAfterOpen(session);
  // Comes before PrintState so that a range that could not be read is reported and counts in the
  // exit status.
  AddExposureRange(session.control, state);
  return PrintState(session, state);
}

int RunGet(Session& session) {
  const Reading reading = session.args.reading;
  // The type and version come with the open; the rest needs the settings.
  const bool needsSettings = reading != Reading::Type && reading != Reading::Version;
  if (const int opened = session.OpenCamera(needsSettings); opened != kDone) return opened;
  // The failed reads noted in the state are not reported here: only the value asked for counts, so
  // a version that could not be read does not fail "get gain".
  const CameraState state = StateAfterOpen(session);
  // Gain, exposure, mode and rate share one flag because they come from the same record. The
  // driver entry named in the error below is chosen by the same three cases, so the two must
  // change together.
  const bool known = reading == Reading::Type      ? state.typeKnown
                     : reading == Reading::Version ? state.versionKnown
                                                   : state.settingsKnown;
  if (!known) {
    const DriverEntry entry = reading == Reading::Type      ? DriverEntry::GetTypeCode
                              : reading == Reading::Version ? DriverEntry::GetVerCode
                                                            : DriverEntry::GetConfigParam;
    session.Error(session.args.port + ": " + kDriverEntryNames[static_cast<std::size_t>(entry)] +
                  " failed (" + DriverErrorText(session.control.LastDriverError()) +
                  "); nothing is shown");
    session.JsonFailure();
    return kFailed;
  }
  // The bare text and the JSON are built side by side, and session.out is set only after the
  // switch, so the early return for a rate leaves no half-built object as output.
  std::string text;
  JsonWriter json;
  json.BeginObject().Key(output_keys::kPort).String(session.args.port);
  switch (reading) {
    case Reading::Gain:
      text = std::to_string(state.gain);
      json.Key(keys::kGain).Number(state.gain);
      break;
    case Reading::Exposure:
      text = std::to_string(state.exposureUs);
      json.Key(keys::kExposureUs).Number(state.exposureUs);
      break;
    case Reading::Mode:
      text = ShownWorkMode(state.mode);
      json.Key(keys::kMode).String(text);
      break;
    case Reading::Type:
      // The type is text from the driver: for the bare form it goes through TerminalText, while
      // the JSON writer gets it unchanged.
      text = TerminalText(state.type);
      json.Key(keys::kType).String(state.type);
      break;
    case Reading::Version:
      text = Hex(state.versionCode);
      json.Key(keys::kVersionCode).Number(state.versionCode);
      break;
    case Reading::Rate: {
      const int32_t fps = FramesPerSecond(state.rateIndex);
      // A result of 0 means that the index has no rate. It ends as a failure, since a script would
      // take a printed 0 for a real rate.
      if (fps == 0) {
        session.Error(session.args.port + ": the camera's frame-rate index " +
                      std::to_string(state.rateIndex) + " is not one of the eight rates");
        session.JsonFailure();
        return kFailed;
      }
      text = std::to_string(fps);
      json.Key(keys::kRateFps).Number(fps);
      break;
    }
  }
  json.EndObject();
  session.out = session.args.json ? json.Text() + "\n" : text + "\n";
  return kDone;
}

int RunStore(Session& session) {
  session.control.OnStoreToMemory();
  // The outcome is read from the control's results, as OnStoreToMemory is called for its effect
  // alone.
  const bool stored = session.control.lastResults().store.succeeded();
  if (!stored) {
    session.Error(session.args.port + ": the driver reported the store as failed (" +
                  DriverErrorText(session.control.LastDriverError()) + ")");
    // The failure carries the same key as the success below, so a script can read one key in both
    // cases.
    session.JsonFailure([](JsonWriter& json) { json.Key(output_keys::kStored).Boolean(false); });
    return kFailed;
  }
  // Without --json a store that worked prints nothing; the exit status is the answer.
  if (session.args.json) {
    JsonWriter json;
    json.BeginObject()
        .Key(output_keys::kPort).String(session.args.port)
        .Key(output_keys::kStored).Boolean(true)
        .EndObject();
    session.out = json.Text() + "\n";
  }
  return kDone;
}

int RunFactory(Session& session) {
  session.control.OnRestoreFactory();
  // The restore's outcome is in the result named setting; the results have no separate one for it
  // here.
  const DriverCall& restore = session.control.lastResults().setting;
  if (!restore.succeeded()) {
    session.Error(session.args.port + ": the driver reported the factory restore as failed (" +
                  DriverErrorText(restore.error.value_or(session.control.LastDriverError())) +
                  "); the camera's settings are not shown");
    session.JsonFailure();
    return kFailed;
  }
  // The record as the restore left it.
  CameraState state = StateOfCamera(session.control, session.args.port, session.identity, true);
  // Only a restore that succeeded gets this far, which is why the settings were passed as known
  // above without a look at fullRead.
  AddExposureRange(session.control, state);
  return PrintState(session, state);
}

}  // namespace zelcam::ctl
