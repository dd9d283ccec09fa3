#include "control/camera_control.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "control/busy_cursor.h"
#include "control/control_messages.h"
#include "driver/driver_text.h"

namespace zelcam {

// The two work-mode choices differ only in these numbers.
struct CameraControl::ModeChoice {
  int32_t displayIndex;
  int32_t recordValue;
  // Continuous only ever lowers the exposure to the new maximum; edge
  // trigger only ever raises it to the new minimum.
  bool clampToMaximum;
};

namespace {

constexpr std::size_t kPortNameCapacity = CameraControl::kPortNameCapacity;

// Bounded, always terminated.
void CopyPortName(char (&target)[kPortNameCapacity], const std::string& source) {
  const std::size_t length = std::min(source.size(), kPortNameCapacity - 1);
  std::memcpy(target, source.data(), length);
  target[length] = '\0';
}

}  // namespace

CameraControl::CameraControl(CameraDriver& driver, ControlView& view, DisplayValues& display,
                             Allocator allocate)
    : driver_(driver), view_(view), display_(display), allocate_(allocate) {}

bool CameraControl::Start() {
  paramBlock_ = AllocateParamBlock(allocate_);
  if (!paramBlock_) view_.ShowMessage(MessageText(ControlMessage::RecordUnavailable));
  return paramBlock_ != nullptr;
}

void CameraControl::End() { paramBlock_.reset(); }

ZelCamValue CameraControl::RecordAddress() const {
  return reinterpret_cast<ZelCamValue>(paramBlock_.get());
}

void CameraControl::ResetDisplay() {
  display_.workMode = -1;
  display_.gain = 0;
  display_.exposureUs = 0;
  display_.statusText = MessageText(ControlMessage::NotConnected);
  view_.SetFrameRateSelection(-1);
}

void CameraControl::ReportDriverError(ControlMessage failedAction, DriverCall& call) {
  const int32_t code = driver_.GetLastError();
  call.error = code;
  view_.ShowMessage(DriverErrorText(failedAction, code));
}

namespace {

DriverCall::Result Outcome(bool succeeded) {
  return succeeded ? DriverCall::Result::Succeeded : DriverCall::Result::Failed;
}

}  // namespace

void CameraControl::ShowRecord() {
  display_.gain = paramBlock_->gain;
  display_.exposureUs = driver_.CalExposeTime(cameraHandle_, paramBlock_->exposureLines);
  display_.workMode = DisplayModeFromRecord(paramBlock_->workMode);
  view_.SetFrameRateSelection(paramBlock_->frameRateIndex);
}

bool CameraControl::ReadRange(int32_t& minLines, int32_t& maxLines) {
  // Zero unless the driver writes them, so a driver that leaves them alone
  // is never compared against garbage.
  minLines = 0;
  maxLines = 0;
  // 0 is a failed read, as with the driver's other reads; so is a driver
  // without the entry. Its outputs then mean nothing: clamping against them
  // would send an exposure of 0 lines.
  const bool read = driver_.CalExposeRange(cameraHandle_, &minLines, &maxLines) != 0;
  results_.rangeRead.result = Outcome(read);
  if (read) {
    RememberRange(minLines, maxLines);
    return true;
  }
  ForgetRange();
  ReportDriverError(ControlMessage::ReadExposureRangeFailed, results_.rangeRead);
  display_.exposureUs = driver_.CalExposeTime(cameraHandle_, paramBlock_->exposureLines);
  return false;
}

void CameraControl::RememberRange(int32_t minLines, int32_t maxLines) {
  rangeKnown_ = true;
  rangeMin_ = minLines;
  rangeMax_ = maxLines;
}

bool CameraControl::Open() {
  CopyPortName(portName_, view_.SelectedPort().text);
  if (cameraHandle_ != nullptr) {
    driver_.CloseCamera(cameraHandle_);
    cameraHandle_ = nullptr;
  }
  ForgetRange();
  typeCode_ = -1;
  cameraHandle_ = driver_.OpenCamera(&typeCode_, portName_);
  results_.open.result = Outcome(cameraHandle_ != nullptr);
  if (cameraHandle_ == nullptr) {
    view_.ShowStatusIcon(StatusIcon::NotConnected);
    connected_ = 0;
    ResetDisplay();
    return false;
  }
  view_.ShowStatusIcon(StatusIcon::Connected);
  connected_ = 1;
  return true;
}

void CameraControl::ReadIdentity() {
  const char* typeName = nullptr;
  typeCode_ = driver_.GetTypeCode(cameraHandle_, &typeName);
  // A driver without the entries is the one way these reads can fail.
  results_.typeRead.result = Outcome(driver_.entry(DriverEntry::GetTypeCode) != nullptr);
  versionCode_ = driver_.GetVerCode(cameraHandle_, nullptr);
  results_.versionRead.result = Outcome(driver_.entry(DriverEntry::GetVerCode) != nullptr);
  // The driver keeps its text; take a copy at once, in the window's
  // encoding.
  typeName_ = DriverTextToUtf8(typeName);
  display_.statusText = typeName_;
}

void CameraControl::OnSelchangePort() {
  BusyCursor busy(view_);
  results_ = {};
  if (!paramBlock_) return;
  if (Open()) {
    const bool read =
        driver_.GetConfigParam(cameraHandle_, PARAM_ALL, RecordAddress(), kOptionNone) != 0;
    results_.fullRead.result = Outcome(read);
    if (!read) {
      // Nothing from the camera: show zeros, but keep the record well-formed
      // for the next full read or factory restore.
      *paramBlock_ = EmptyParamBlock();
    }
    ReadIdentity();
    ShowRecord();
  }
  view_.Refresh();
}

void CameraControl::OpenWithoutReading() {
  BusyCursor busy(view_);
  results_ = {};
  if (!paramBlock_) return;
  if (Open()) {
    *paramBlock_ = EmptyParamBlock();
    ResetDisplay();
    ReadIdentity();
  }
  view_.Refresh();
}

bool CameraControl::ReadRecord() {
  // Read beside the record, so that a failed read, whatever the driver left
  // in its buffer, changes nothing.
  CameraParamBlock fresh = *paramBlock_;
  const bool read = driver_.GetConfigParam(cameraHandle_, PARAM_ALL,
                                           reinterpret_cast<ZelCamValue>(&fresh), kOptionNone) != 0;
  results_.fullRead.result = Outcome(read);
  if (read) *paramBlock_ = fresh;
  return read;
}

bool CameraControl::ReadBack() {
  BusyCursor busy(view_);
  results_ = {};
  if (!paramBlock_ || cameraHandle_ == nullptr) return false;
  if (!ReadRecord()) return false;
  ShowRecord();
  busy.Restore();
  view_.Refresh();
  return true;
}

bool CameraControl::ExposureRange(int32_t& minLines, int32_t& maxLines) {
  results_ = {};
  if (!paramBlock_ || cameraHandle_ == nullptr) return false;
  if (!rangeKnown_) {
    int32_t low = 0, high = 0;
    const bool read = driver_.CalExposeRange(cameraHandle_, &low, &high) != 0;
    results_.rangeRead.result = Outcome(read);
    if (!read) return false;
    RememberRange(low, high);
  }
  minLines = rangeMin_;
  maxLines = rangeMax_;
  return true;
}

int32_t CameraControl::LinesToMicroseconds(int32_t lines) {
  return driver_.CalExposeTime(cameraHandle_, lines);
}

int32_t CameraControl::LastDriverError() { return driver_.GetLastError(); }

void CameraControl::OnCloseCamera() {
  results_ = {};
  connected_ = 0;
  view_.ShowStatusIcon(StatusIcon::NotConnected);
  if (cameraHandle_ == nullptr) return;
  driver_.CloseCamera(cameraHandle_);
  cameraHandle_ = nullptr;
  ResetDisplay();
  view_.Refresh();
}

void CameraControl::ChangeWorkMode(const ModeChoice& choice) {
  BusyCursor busy(view_);
  results_ = {};
  if (!paramBlock_) return;
  display_.workMode = choice.displayIndex;
  paramBlock_->workMode = choice.recordValue;
  if (cameraHandle_ == nullptr) return;
  // Whatever the answer, the camera may have changed its range.
  ForgetRange();
  const bool set = driver_.SetConfigParam(cameraHandle_, PARAM_WORK_MODE, paramBlock_->workMode,
                                          kOptionNone) == 1;
  results_.setting.result = Outcome(set);
  if (!set) {
    ReportDriverError(ControlMessage::SetWorkModeFailed, results_.setting);
    return;
  }
  int32_t minLines, maxLines;
  const bool rangeKnown = ReadRange(minLines, maxLines);
  const int32_t exposure = paramBlock_->exposureLines;
  const bool outside = choice.clampToMaximum ? exposure > maxLines : exposure < minLines;
  if (rangeKnown && outside) {
    const int32_t bound = choice.clampToMaximum ? maxLines : minLines;
    paramBlock_->exposureLines = bound;
    display_.exposureUs = driver_.CalExposeTime(cameraHandle_, bound);
    const bool sent = driver_.SetConfigParam(cameraHandle_, PARAM_EXPOSURE, bound, kOptionNone) == 1;
    results_.clampedExposure.result = Outcome(sent);
    if (!sent) ReportDriverError(ControlMessage::SetExposureFailed, results_.clampedExposure);
  }
  busy.Restore();
  view_.Refresh();
}

void CameraControl::OnModeContinuous() { ChangeWorkMode({0, ZELCAM_MODE_CONTINUOUS, true}); }

void CameraControl::OnModeEdgeTrigger() { ChangeWorkMode({1, ZELCAM_MODE_EDGE_TRIGGER, false}); }

void CameraControl::OnApplyExposure() {
  BusyCursor busy(view_);
  results_ = {};
  if (!paramBlock_) return;
  view_.ReadFields();
  if (cameraHandle_ == nullptr) return;
  int32_t minLines, maxLines;
  if (!ReadRange(minLines, maxLines)) {
    busy.Restore();
    view_.Refresh();
    return;
  }
  int32_t lines = driver_.CalExposeLine(cameraHandle_, display_.exposureUs);
  if (lines < minLines) {
    lines = minLines;
  } else if (lines > maxLines) {
    lines = maxLines;
  }
  paramBlock_->exposureLines = lines;
  const bool set = driver_.SetConfigParam(cameraHandle_, PARAM_EXPOSURE, lines, kOptionNone) == 1;
  results_.setting.result = Outcome(set);
  if (!set) ReportDriverError(ControlMessage::SetExposureFailed, results_.setting);
  // Show what was really set, after rounding to whole lines and clamping.
  display_.exposureUs = driver_.CalExposeTime(cameraHandle_, paramBlock_->exposureLines);
  busy.Restore();
  view_.Refresh();
}

void CameraControl::OnSelchangeFrameRate() {
  results_ = {};
  if (!paramBlock_) return;
  view_.ReadFields();
  BusyCursor busy(view_);
  paramBlock_->frameRateIndex = view_.FrameRateSelection();
  if (cameraHandle_ == nullptr) return;
  // The range read below, whatever the set's answer, replaces the one known.
  const bool set = driver_.SetConfigParam(cameraHandle_, PARAM_FRAME_RATE,
                                          paramBlock_->frameRateIndex, kOptionNone) == 1;
  results_.setting.result = Outcome(set);
  if (!set) ReportDriverError(ControlMessage::SetFrameRateFailed, results_.setting);
  int32_t minLines, maxLines;
  // Only the shown time follows the new range; the exposure itself is sent
  // when the user applies it.
  if (ReadRange(minLines, maxLines) &&
      driver_.CalExposeLine(cameraHandle_, display_.exposureUs) > maxLines)
    display_.exposureUs = driver_.CalExposeTime(cameraHandle_, maxLines);
  busy.Restore();
  view_.Refresh();
}

void CameraControl::OnApplyGain() {
  BusyCursor busy(view_);
  results_ = {};
  if (!paramBlock_) return;
  view_.ReadFields();
  if (display_.gain > kGainMax || display_.gain < kGainMin) {
    busy.Restore();
    view_.ShowMessage(MessageText(ControlMessage::GainOutOfRange));
    return;
  }
  paramBlock_->gain = display_.gain;
  if (cameraHandle_ == nullptr) return;
  const bool set = driver_.SetConfigParam(cameraHandle_, PARAM_GAIN, display_.gain, kOptionNone) == 1;
  results_.setting.result = Outcome(set);
  if (!set) ReportDriverError(ControlMessage::SetGainFailed, results_.setting);
}

void CameraControl::OnStoreToMemory() {
  BusyCursor busy(view_);
  results_ = {};
  if (cameraHandle_ == nullptr) return;
  const bool stored = driver_.MemorizeParam(cameraHandle_) != 0;
  results_.store.result = Outcome(stored);
  if (!stored) {
    // The camera is treated as lost, but the handle is kept so the other
    // buttons still reach it.
    connected_ = 0;
    typeCode_ = 0;
    ResetDisplay();
    view_.ShowStatusIcon(StatusIcon::NotConnected);
  }
  busy.Restore();
  view_.Refresh();
}

void CameraControl::OnRestoreFactory() {
  BusyCursor busy(view_);
  results_ = {};
  if (!paramBlock_) return;
  if (cameraHandle_ == nullptr) return;
  ForgetRange();
  const bool restored =
      driver_.SetConfigParam(cameraHandle_, PARAM_FACTORY, RecordAddress(), kOptionFactory) == 1;
  results_.setting.result = Outcome(restored);
  if (!restored) {
    ReportDriverError(ControlMessage::RestoreFactoryFailed, results_.setting);
    connected_ = 0;
    typeCode_ = 0;
  }
  ShowRecord();
  busy.Restore();
  view_.Refresh();
}

}  // namespace zelcam
