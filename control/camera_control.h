// The camera logic: the connection, the parameter record and one operation
// per user action. It reaches the driver only through CameraDriver and the
// window only through ControlView and the display values the window owns.
#ifndef ZELCAM_CONTROL_CAMERA_CONTROL_H
#define ZELCAM_CONTROL_CAMERA_CONTROL_H

#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/camera_driver.h"
#include "control/camera_param_block.h"
#include "control/control_messages.h"
#include "control/control_view.h"
#include "control/display_values.h"
#include "control/operation_results.h"
#include "control/param_block_storage.h"
#include "control/settings_apply.h"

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

  // For callers other than the window's events: zelcam-ctl and the
  // settings files. None of these shows a box; lastResults() and their
  // own results say what happened.

  // Opens the camera on the selected port as a port choice does, with its
  // type and version, but reads none of its settings, for a caller that
  // stores, restores or sends them without showing them first. The record
  // holds no settings until ReadBack; the display shows the type and the
  // not-connected values.
  void OpenWithoutReading();
  // Reads the whole record afresh from the open camera and shows it. False,
  // with the record and the display as they were, when no camera is open or
  // the read fails.
  bool ReadBack();
  // The exposure range in lines for the camera's work mode and frame rate:
  // read from the driver unless it was read since the last open, factory
  // restore, work mode or frame rate sent (as in the actions, any result but
  // 0 is a good read). False when no camera is open or the read fails.
  bool ExposureRange(int32_t& minLines, int32_t& maxLines);
  // The driver's conversion of the open camera's line units.
  int32_t LinesToMicroseconds(int32_t lines);
  // The driver's last error, for a failure that showed no box.
  int32_t LastDriverError();
  // Sends a whole set of settings to the open camera with the actions'
  // rules (work mode and frame rate first, as they bound the exposure; the
  // exposure in whole lines inside the range for them; the gain within its
  // bounds) in the fewest calls: one range read, for the exposure. A set the
  // driver reports failed is checked by reading the camera back: a reply
  // lost after the camera took the value is no refusal. A refused or
  // unknown setting stops the ones after it. The record and the display
  // follow what the camera took, and the window is refreshed.
  SettingsApplyReport ApplySettings(const CameraSettings& settings);

  // What the driver answered to the latest operation's calls.
  const OperationResults& lastResults() const { return results_; }

  // Observers, for the window's minimized paint and for tests.
  ZelCamHandle cameraHandle() const { return cameraHandle_; }
  int32_t connected() const { return connected_; }
  const char* portName() const { return portName_; }
  int32_t typeCode() const { return typeCode_; }
  // What zelCamGetTypeCode named and zelCamGetVerCode gave at the last
  // open: the type name in UTF-8, as the status line first shows it.
  const std::string& typeName() const { return typeName_; }
  int32_t versionCode() const { return versionCode_; }
  const CameraParamBlock* paramBlock() const { return paramBlock_.get(); }

  static constexpr std::size_t kPortNameCapacity = 16;

 private:
  struct ModeChoice;
  void ChangeWorkMode(const ModeChoice& choice);
  // The not-connected display.
  void ResetDisplay();
  // Shows the driver's error for the failed call and keeps it there.
  void ReportDriverError(ControlMessage failedAction, DriverCall& call);
  // The record's settings into the display values and the frame-rate list.
  void ShowRecord();
  // The exposure range for the current mode and frame rate. false when the
  // driver could not tell it: the error is reported and the field shows the
  // exposure the camera holds, and the caller sends no exposure.
  bool ReadRange(int32_t& minLines, int32_t& maxLines);
  // The range read last holds until a work mode or frame rate is sent (or
  // only tried: a lost reply may hide a change), a factory restore or an
  // open.
  void RememberRange(int32_t minLines, int32_t maxLines);
  void ForgetRange() { rangeKnown_ = false; }
  // The opening half of a port choice: closes any camera, opens the port's.
  bool Open();
  // The type and version of the camera just opened.
  void ReadIdentity();
  // The whole record from the camera, or false and the record untouched.
  bool ReadRecord();
  // One setting for ApplySettings, checked against a read-back when the
  // driver reports it failed.
  SettingOutcome SendChecked(int32_t paramId, int32_t value, int32_t CameraParamBlock::*field,
                             SettingReport& report);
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
  std::string typeName_;
  int32_t versionCode_ = 0;
  OperationResults results_;
  bool rangeKnown_ = false;
  int32_t rangeMin_ = 0;
  int32_t rangeMax_ = 0;
};

}  // namespace zelcam

#endif
