#include "ctl/ctl_session.h"

#include <cstdio>

#include "ctl/driver_messages.h"
#include "ctl/exit_status.h"
#include "ctl/output_keys.h"
#include "driver/driver_library_name.h"

namespace zelcam::ctl {

Session::Session(const Arguments& arguments)
    : args(arguments),
      driver(CameraDriver::Instance()),
      view(display),
      control(driver, view, display) {
  driver.SetCallObserver(arguments.trace ? &trace_ : nullptr);
}

Session::~Session() { driver.SetCallObserver(nullptr); }

void Session::Error(const std::string& message) {
  std::fprintf(stderr, "zelcam-ctl: %s\n", message.c_str());
  if (failure_.empty()) failure_ = message;
}

void Session::JsonFailure(const std::function<void(JsonWriter&)>& extra) {
  if (!args.json) return;
  JsonWriter json;
  json.BeginObject();
  if (!args.port.empty()) json.Key(output_keys::kPort).String(args.port);
  json.Key(output_keys::kError).String(failure_);
  if (extra) extra(json);
  json.EndObject();
  out = json.Text() + "\n";
}

int Session::OpenCamera(bool readSettings) {
  view.port = {args.port[3] - '1', args.port};
  readSettings ? control.OnSelchangePort() : control.OpenWithoutReading();
  identity = IdentityOfOpen(control.lastResults());
  if (control.cameraHandle() != nullptr) return kDone;
  if (!driver.isLoaded()) {
    // The binding's own line, just before, says where it looked and the
    // loader's reason: a missing file, or one that is not a library for
    // this program (a 64-bit DLL in a 32-bit program, say).
    Error(std::string("no driver library: ") + kDriverLibraryName +
          " could not be loaded (the line above says why)");
  } else {
    Error(OpenFailureText(args.port, control.LastDriverError()));
  }
  JsonFailure();
  return kNoCamera;
}

}  // namespace zelcam::ctl
