// What the driver answered to the calls of the camera control's latest
// operation. The window needs none of it: it shows its boxes. A caller that
// says in its own words what happened (zelcam-ctl, a settings file's apply)
// decides from these, never from the boxes' texts or a trace of the calls.
#ifndef ZELCAM_CONTROL_OPERATION_RESULTS_H
#define ZELCAM_CONTROL_OPERATION_RESULTS_H

#include <cstdint>
#include <optional>

namespace zelcam {

struct DriverCall {
  enum class Result : uint8_t { NotMade, Succeeded, Failed };
  Result result = Result::NotMade;
  // zelCamGetLastError as the box of this failure showed it; empty when the
  // operation asked for none (a failed open, full read or store shows no box).
  std::optional<int32_t> error;

  bool made() const { return result != Result::NotMade; }
  bool failed() const { return result == Result::Failed; }
  bool succeeded() const { return result == Result::Succeeded; }
};

struct OperationResults {
  DriverCall open;            // zelCamOpenCamera: a handle, or none
  DriverCall fullRead;        // zelCamGetConfigParam of the whole record
  DriverCall typeRead;        // zelCamGetTypeCode: fails only when the driver lacks it
  DriverCall versionRead;     // zelCamGetVerCode: the same
  DriverCall setting;         // the operation's own zelCamSetConfigParam: work mode,
                              // exposure, frame rate, gain or factory restore
  DriverCall rangeRead;       // zelCamCalExposeRange
  DriverCall clampedExposure; // the exposure a work-mode change pulled into the new range
  DriverCall store;           // zelCamMemorizeParam
};

}  // namespace zelcam

#endif
