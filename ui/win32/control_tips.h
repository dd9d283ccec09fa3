// Tooltips on the controls that the table in res/ gives one, in a tooltip
// control of the common controls, owned by the dialog.
#ifndef ZELCAM_UI_WIN32_CONTROL_TIPS_H
#define ZELCAM_UI_WIN32_CONTROL_TIPS_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace zelcam::win32 {

class ControlTips {
 public:
  ControlTips() = default;
  ~ControlTips();
  ControlTips(const ControlTips&) = delete;
  ControlTips& operator=(const ControlTips&) = delete;

  // Adds the tips of dialog (template dialogId); false when the tooltip
  // control cannot be made.
  bool Attach(HWND dialog, int dialogId);
  // Wraps the tips within the dialog's width, as it is now (after a change
  // of DPI, say).
  void FitToDialog();
  HWND window() const { return tips_; }

 private:
  HWND dialog_ = nullptr;
  HWND tips_ = nullptr;
};

}  // namespace zelcam::win32

#endif
