// The camera logic: the connection, the parameter record and one operation
// per user action. It reaches the driver only through CameraDriver and the
// window only through ControlView and the display values the window owns.
#ifndef ZELCAM_CONTROL_CAMERA_CONTROL_H
#define ZELCAM_CONTROL_CAMERA_CONTROL_H

#include <cstdint>
#include <cstdlib>

#include "driver/camera_driver.h"
#include "control/camera_param_block.h"
#include "control/control_messages.h"
#include "control/control_view.h"
#include "control/display_values.h"
#include "control/param_block_storage.h"

namespace zelcam {

class CameraControl {
 public:
  // allocate is the C runtime's malloc except in tests of an exhausted heap.
  CameraControl(CameraDriver& driver, ControlView& view, DisplayValues& display,
                Allocator allocate = &std::malloc);
  CameraControl(const CameraControl&) = delete;
  CameraControl& operator=(const CameraControl&) = delete;

  // Creates the record when the window starts; tells the user if it cannot.
  bool Start();
  // Frees the record when the window closes. The camera stays open and the
  // library loaded.
  void End();

  // Connecting and closing.
  void OnSelchangePort();
  void OnCloseCamera();
  // Work mode, exposure and frame rate.
  void OnModeContinuous();
  void OnModeEdgeTrigger();
  void OnApplyExposure();
  void OnSelchangeFrameRate();
  // Gain, store and factory restore.
  void OnApplyGain();
  void OnStoreToMemory();
  void OnRestoreFactory();

  // Observers, for the window's minimized paint and for tests.
  ZelCamHandle cameraHandle() const { return cameraHandle_; }
  int32_t connected() const { return connected_; }
  const char* portName() const { return portName_; }
  int32_t typeCode() const { return typeCode_; }
  const CameraParamBlock* paramBlock() const { return paramBlock_.get(); }

  static constexpr std::size_t kPortNameCapacity = 16;

 private:
  struct ModeChoice;
  void ChangeWorkMode(const ModeChoice& choice);
  // The not-connected display.
  void ResetDisplay();
  void ReportDriverError(ControlMessage failedAction);
  // The record's settings into the display values and the frame-rate list.
  void ShowRecord();
  // The exposure range for the current mode and frame rate. false when the
  // driver could not tell it: the error is reported and the field shows the
  // exposure the camera holds, and the caller sends no exposure.
  bool ReadRange(int32_t& minLines, int32_t& maxLines);
  ZelCamValue RecordAddress() const;

  CameraDriver& driver_;
  ControlView& view_;
  DisplayValues& display_;
  Allocator allocate_;

  ZelCamHandle cameraHandle_ = nullptr;
  ParamBlockPtr paramBlock_;
  int32_t connected_ = 0;
  char portName_[kPortNameCapacity] = {};
  int32_t typeCode_ = 0;
};

}  // namespace zelcam

#endif
