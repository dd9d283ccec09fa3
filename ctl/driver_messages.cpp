#include "ctl/driver_messages.h"

#include "sim/standin/driver_errors.h"

namespace zelcam::ctl {
namespace {

// A linear search by code. kErrNone is left out even if the table lists it, so callers then give
// the bare number and no error name.
const sim::DriverErrorInfo* StandInError(int32_t code) {
  for (const sim::DriverErrorInfo& info : sim::kDriverErrors)
    if (info.code == code && code != sim::kErrNone) return &info;
  return nullptr;
}

}  // namespace

std::string DriverErrorText(int32_t code) {
  std::string text = "driver error " + std::to_string(code);
  if (const sim::DriverErrorInfo* info = StandInError(code)) {
    text += std::string("; with the stand-in driver: ") + info->name + ", " + info->meaning;
    if (code == sim::kErrPortDenied)
      text += "; sudo usermod -aG dialout $USER, then log in again";
  }
  return text;
}

std::string DriverErrorShortText(int32_t code) {
  std::string text = "driver error " + std::to_string(code);
  if (const sim::DriverErrorInfo* info = StandInError(code)) {
    text += std::string(", the stand-in driver's \"") + info->name + "\"";
    if (code == sim::kErrPortDenied) text += ": see the dialout group";
  }
  return text;
}

std::string OpenFailureText(const std::string& port, int32_t code) {
  return port + ": no camera opened (" + DriverErrorText(code) + ")";
}

}  // namespace zelcam::ctl
