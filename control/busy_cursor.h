// Shows the busy cursor for a scope and puts the normal one back on every
// way out, or earlier when Restore() is called.
#ifndef ZELCAM_CONTROL_BUSY_CURSOR_H
#define ZELCAM_CONTROL_BUSY_CURSOR_H

#include "control/control_view.h"

namespace zelcam {

class BusyCursor {
 public:
  explicit BusyCursor(ControlView& view) : view_(&view) { view.ShowBusyCursor(); }
  ~BusyCursor() { Restore(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  void Restore() {
    if (view_ == nullptr) return;
    view_->ShowNormalCursor();
    view_ = nullptr;
  }

 private:
  ControlView* view_;
};

}  // namespace zelcam

#endif
