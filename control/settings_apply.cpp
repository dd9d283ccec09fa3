// Applying a whole set of settings at once, for a settings file: the rules
// of the single actions in the fewest driver calls.
#include "control/settings_apply.h"

#include "control/busy_cursor.h"
#include "control/camera_control.h"

namespace zelcam {

bool SettingsApplyReport::Complete() const {
  if (settings.empty()) return false;
  for (const SettingReport& report : settings) {
    if (report.outcome != SettingOutcome::Applied && report.outcome != SettingOutcome::Rounded &&
        report.outcome != SettingOutcome::Clamped)
      return false;
  }
  return true;
}

bool SettingsApplyReport::AnyUnknown() const {
  for (const SettingReport& report : settings)
    if (report.outcome == SettingOutcome::Unknown) return true;
  return false;
}

const SettingReport* SettingsApplyReport::Find(Setting setting) const {
  for (const SettingReport& report : settings)
    if (report.setting == setting) return &report;
  return nullptr;
}

SettingOutcome CameraControl::SendChecked(int32_t paramId, int32_t value,
                                          int32_t CameraParamBlock::*field, SettingReport& report) {
  if (driver_.SetConfigParam(cameraHandle_, paramId, value, kOptionNone) == 1) {
    (*paramBlock_).*field = value;
    return SettingOutcome::Applied;
  }
  // A failure says only that no good answer came: a reply lost after the
  // camera took the value looks the same as a refusal. The camera knows.
  report.failureReported = true;
  report.driverError = driver_.GetLastError();
  if (!ReadRecord()) return SettingOutcome::Unknown;
  return (*paramBlock_).*field == value ? SettingOutcome::Applied : SettingOutcome::Refused;
}

SettingsApplyReport CameraControl::ApplySettings(const CameraSettings& settings) {
  BusyCursor busy(view_);
  results_ = {};
  SettingsApplyReport report;
  report.settings = {{Setting::Mode, settings.mode},
                     {Setting::Rate, settings.rateIndex},
                     {Setting::Exposure, settings.exposureUs},
                     {Setting::Gain, settings.gain}};
  SettingReport& mode = report.settings[0];
  SettingReport& rate = report.settings[1];
  SettingReport& exposure = report.settings[2];
  SettingReport& gain = report.settings[3];
  if (!paramBlock_ || cameraHandle_ == nullptr) return report;
  // Values no action could send are not sent here either.
  const bool modeListed = WorkModeName(settings.mode) != nullptr;
  const bool rateListed = FramesPerSecond(settings.rateIndex) != 0;
  const bool gainInBounds = settings.gain >= kGainMin && settings.gain <= kGainMax;

  bool stopped = false;  // by a refused or unknown setting
  const auto stopsOn = [&](SettingOutcome outcome) {
    return outcome == SettingOutcome::Refused || outcome == SettingOutcome::Unknown;
  };
  // Work mode and frame rate: whatever the answer, the camera may have
  // changed its range, and pulled its exposure into it.
  if (modeListed) {
    ForgetRange();
    const int32_t recordMode = settings.mode == 0 ? ZELCAM_MODE_CONTINUOUS : ZELCAM_MODE_EDGE_TRIGGER;
    mode.outcome = SendChecked(PARAM_WORK_MODE, recordMode, &CameraParamBlock::workMode, mode);
    mode.held = DisplayModeFromRecord(paramBlock_->workMode);
    stopped = stopsOn(mode.outcome);
  }
  if (!stopped && rateListed) {
    ForgetRange();
    rate.outcome = SendChecked(PARAM_FRAME_RATE, settings.rateIndex,
                               &CameraParamBlock::frameRateIndex, rate);
    rate.held = paramBlock_->frameRateIndex;
    stopped = stopsOn(rate.outcome);
  }
  if (!stopped) {
    // The exposure in whole lines, inside the range for the new mode and
    // rate; without the range nothing is sent, as in the exposure action.
    int32_t minLines = 0, maxLines = 0;
    report.rangeKnown = driver_.CalExposeRange(cameraHandle_, &minLines, &maxLines) != 0;
    if (report.rangeKnown) {
      RememberRange(minLines, maxLines);
      report.minLines = minLines;
      report.maxLines = maxLines;
      const int32_t asked = driver_.CalExposeLine(cameraHandle_, settings.exposureUs);
      const int32_t lines = asked < minLines ? minLines : asked > maxLines ? maxLines : asked;
      exposure.outcome =
          SendChecked(PARAM_EXPOSURE, lines, &CameraParamBlock::exposureLines, exposure);
      exposure.held = driver_.CalExposeTime(cameraHandle_, paramBlock_->exposureLines);
      if (exposure.outcome == SettingOutcome::Applied && lines != asked)
        exposure.outcome = SettingOutcome::Clamped;
      else if (exposure.outcome == SettingOutcome::Applied && exposure.held != settings.exposureUs)
        exposure.outcome = SettingOutcome::Rounded;
      stopped = stopsOn(exposure.outcome);
    } else {
      ForgetRange();
      report.rangeError = driver_.GetLastError();
    }
  }
  if (!stopped && gainInBounds) {
    gain.outcome = SendChecked(PARAM_GAIN, settings.gain, &CameraParamBlock::gain, gain);
    gain.held = paramBlock_->gain;
  }
  ShowRecord();
  busy.Restore();
  view_.Refresh();
  return report;
}

}  // namespace zelcam
