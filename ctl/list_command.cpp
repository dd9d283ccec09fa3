// list: which of COM1 to COM4 have a camera, all four looked at at once.
#include <cstdio>

#include "control/json_writer.h"
#include "control/settings_file.h"
#include "ctl/commands.h"
#include "ctl/ctl_session.h"
#include "ctl/driver_messages.h"
#include "ctl/exit_status.h"
#include "ctl/output_keys.h"
#include "ctl/port_probe.h"
#include "ctl/state_output.h"
#include "ctl/terminal_text.h"
#include "driver/driver_library_name.h"

namespace zelcam::ctl {

int RunList(Session& session) {
  const std::vector<PortProbe> probes = ProbeAllPorts(session.args);
  // The library is the same for every port: when it does not load, one
  // port's lines say why.
  for (const PortProbe& probe : probes) {
    // Only a probe that answered can tell whether the library loaded. This check comes before any
    // row is built, so one port's diagnostics are printed, not a copy for each.
    if (probe.answered && !probe.libraryLoaded) {
      std::fputs(probe.diagnostics.c_str(), stderr);
      session.Error(std::string("no driver library: ") + kDriverLibraryName +
                    " could not be loaded (the line above says why)");
      session.JsonFailure();
      return kNoCamera;
    }
  }
  bool found = false;
  std::string text;
  JsonWriter json;
  json.BeginArray();
  for (const PortProbe& probe : probes) {
    std::fputs(probe.diagnostics.c_str(), stderr);
    // The type key is left waiting for its value, which each branch below must give: the type's
    // name, or null.
    json.BeginObject().Key(output_keys::kPort).String(probe.port).Key(settings_keys::kType);
    text += probe.port + "  ";
    if (probe.opened) {
      found = true;
      text += TerminalText(probe.type) + " (type code " + Hex(probe.typeCode) + ", version code " +
              Hex(probe.versionCode) + ")\n";
      json.String(probe.type)
          .Key(settings_keys::kTypeCode).Number(probe.typeCode)
          .Key(settings_keys::kVersionCode).Number(probe.versionCode);
    } else if (probe.answered) {
      text += "no camera opened (" + DriverErrorShortText(probe.error) + ")\n";
      // The number here, against the null below, lets a JSON reader tell a port that gave an error
      // code from one that gave no answer.
      json.Null().Key(output_keys::kErrorCode).Number(probe.error);
    } else {
      text += "not looked at: its process reported nothing\n";
      json.Null().Key(output_keys::kErrorCode).Null();
    }
    json.EndObject();
  }
  json.EndArray();
  session.out = session.args.json ? json.Text() + "\n" : text;
  // One camera is enough for success, whatever the other ports gave.
  return found ? kDone : kNoCamera;
}

// Looks at the session's one port and leaves the result as a line in out. The status is kDone even
// when no camera opened, since the outcome is in the line.
int RunPortProbe(Session& session) {
  session.out = ProbeResultLine(ProbePort(session, session.args.port));
  return kDone;
}

}  // namespace zelcam::ctl
