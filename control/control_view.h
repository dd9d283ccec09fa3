// The window operations the camera control needs.
#ifndef ZELCAM_CONTROL_CONTROL_VIEW_H
#define ZELCAM_CONTROL_CONTROL_VIEW_H

#include <string>

namespace zelcam {

// Resource ids of the two status icons.
enum class StatusIcon { NotConnected = 130, Connected = 131 };

struct PortSelection {
  int index = -1;    // -1 when nothing is selected
  std::string text;  // the entry's text, such as "COM2"
};

class ControlView {
 public:
  virtual ~ControlView() = default;

  virtual PortSelection SelectedPort() = 0;
  // Selected index of the frame-rate list, -1 when none.
  virtual int FrameRateSelection() = 0;
  // Selects an index; -1, or an index the list does not have, selects none.
  virtual void SetFrameRateSelection(int index) = 0;
  virtual void ShowStatusIcon(StatusIcon icon) = 0;
  // Copies the controls into the display values in the order work mode,
  // gain, exposure, status. An entry that is not a whole number gets the
  // window's prompt and stops the copy there; returns false then.
  virtual bool ReadFields() = 0;
  // Copies all display values into the controls.
  virtual void Refresh() = 0;
  virtual void ShowBusyCursor() = 0;
  virtual void ShowNormalCursor() = 0;
  // A modal box with one acknowledge button; returns when it is closed.
  virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace zelcam

#endif
